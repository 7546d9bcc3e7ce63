#pragma once
// The screen that shows a Markdown text (event and voting descriptions) with
// a title. A page's "Details" opens it above its own screen with
//   showMarkdownView(*controller(), title, description);

#include <string>

#include "ui/screen_controller.h"
#include "utils/markdown.h"

namespace vorlix {

class MarkdownViewController : public Screen<MarkdownViewController> {
 public:
  MarkdownViewController(std::string title, std::string description)
      : title(std::move(title)), description(std::move(description)) {}

  [[nodiscard]] std::string html() const { return markdownToHtml(description); }

  const std::string title;
  const std::string description;  // Markdown
};

// Shows the view above the screen `above`, as work of that screen; nothing
// when that screen is no longer shown.
void showMarkdownView(ScreenController& above, std::string title, std::string description);

}  // namespace vorlix

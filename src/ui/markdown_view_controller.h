#pragma once
// The screen that shows a Markdown text (event and voting descriptions) with
// a title: open it with
//   window()->open(std::make_shared<MarkdownViewController>(title, description));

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

}  // namespace vorlix

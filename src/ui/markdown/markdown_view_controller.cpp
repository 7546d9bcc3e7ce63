/*
 * Opens a Markdown view above a given screen; the open runs as that screen's work, so the screen
 * stays alive until the window has opened it.
 */
#include "ui/markdown/markdown_view_controller.h"

#include <memory>

#include "ui/window.h"

namespace vorlix {
namespace {

Task<void> openView(Window* window, std::shared_ptr<MarkdownViewController> view) {
  co_await window->open(std::move(view));
}

}  // namespace

void showMarkdownView(ScreenController& above, std::string title, std::string description) {
  Window* window = above.window();
  // A screen that is already closed has no window, so nothing opens.
  if (!window) return;
  above.run(openView(
      window, std::make_shared<MarkdownViewController>(std::move(title), std::move(description))));
}

}  // namespace vorlix

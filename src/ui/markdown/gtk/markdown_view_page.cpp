/*
 * Shows a MarkdownViewController's title in a bar and its description rendered as markdown, and
 * registers this page for that controller. Links open through launchURL in the screen's window;
 * leaving the view or pressing back calls goBack. redraw re-reads the title and description, and
 * detailsOpener hands pages a callback that opens such a view.
 */
#include "ui/markdown/gtk/markdown_view_page.h"

#include "ui/files/launch_url.h"
#include "ui/gtk/page_registry.h"
#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered = registerScreen<MarkdownViewPage, MarkdownViewController>();

}  // namespace

MarkdownViewPage::MarkdownViewPage(std::shared_ptr<MarkdownViewController> controller)
    : Page(controller), _bar(controller->title, false, [this] { goBack(); }) {
  pack_start(_bar, Gtk::PACK_SHRINK);
  pack_start(_view, Gtk::PACK_EXPAND_WIDGET);
  _view.onLink = [this](const std::string& url) {
    auto* screen = controllerAs<MarkdownViewController>();
    Window* window = screen ? screen->window() : nullptr;
    // Without a screen or window, the link click is dropped.
    if (!window) return;
    // A failed launch is only logged.
    if (auto error = launchURL(*window, url)) Log::w("MarkdownView", *error);
  };
  _view.onLeave = [this] { goBack(); };
  _view.setSpokenName(controller->title);
  _view.setMarkdown(controller->description);
}

void MarkdownViewPage::redraw() {
  if (auto* screen = controllerAs<MarkdownViewController>()) {
    _bar.setTitle(screen->title);
    _view.setSpokenName(screen->title);
    _view.setMarkdown(screen->description);
  }
}

std::function<void(const std::string& title, const std::string& description)> detailsOpener(
    Page& page) {
  // Captures the page by reference, so the callback must not outlive the page.
  return [&page](const std::string& title, const std::string& description) {
    if (const auto& screen = page.controller()) showMarkdownView(*screen, title, description);
  };
}

}  // namespace vorlix

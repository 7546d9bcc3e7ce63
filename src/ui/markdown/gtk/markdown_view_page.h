#pragma once
// The page of MarkdownViewController: the title bar with the title, the
// rendered description below it; links open in the system's browser.

#include <functional>
#include <memory>
#include <string>

#include "ui/gtk/page.h"
#include "ui/markdown/markdown_view_controller.h"
#include "widgets/markdown_html_view.h"
#include "widgets/my_app_bar.h"

namespace vorlix {

class MarkdownViewPage : public Page {
 public:
  explicit MarkdownViewPage(std::shared_ptr<MarkdownViewController> controller);
  void redraw() override;

 private:
  MyAppBar _bar;
  MarkdownHtmlView _view;
};

// The "Details" action of a page's information card: opens the view of the
// title and description above the page's screen.
std::function<void(const std::string& title, const std::string& description)> detailsOpener(
    Page& page);

}  // namespace vorlix

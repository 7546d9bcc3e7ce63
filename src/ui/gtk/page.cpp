#include "ui/gtk/page.h"

#include "ui/server_error_text.h"
#include "widgets/page_frame.h"

namespace vorlix {

Page::Page(std::shared_ptr<ScreenController> controller)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _controller(std::move(controller)) {}

Page::~Page() = default;

void Page::showResponse(PageFrame& frame, ServerResponse& response) {
  frame.setBusy(response.isBusy);
  if (!_controller) return;
  if (auto error = takeServerErrorFor(*_controller, response))
    frame.showError(error->message, std::move(error->clipboardText));
}

void Page::goBack() {
  if (_onBack && !_startPage) _onBack();
}

}  // namespace vorlix

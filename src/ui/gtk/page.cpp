/*
 * Holds what every page shares: its controller, work deferred past the first drawn frame, a
 * response's busy cover and error, and the back action.
 */
#include "ui/gtk/page.h"

#include <glibmm/main.h>

#include "ui/server_error_text.h"
#include "widgets/page_frame.h"

namespace vorlix {

Page::Page(std::shared_ptr<ScreenController> controller)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _controller(std::move(controller)) {}

Page::~Page() = default;

void Page::buildAfterNextFrame(sigc::connection& building, std::function<bool()> step) {
  building = signal_draw().connect(
      [&building, step = std::move(step)](const Cairo::RefPtr<Cairo::Context>&) {
        // Disconnecting drops this slot: keep what is needed first.
        auto idleStep = step;
        auto* target = &building;
        target->disconnect();
        *target = Glib::signal_idle().connect(idleStep, Glib::PRIORITY_DEFAULT_IDLE);
        // False lets the draw go on, and the handler is connected to run after the default one, so
        // the frame itself is drawn before the idle steps start.
        return false;
      },
      true);
}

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

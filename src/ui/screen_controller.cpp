#include "ui/screen_controller.h"

#include "ui/window.h"

namespace vorlix {

void ScreenController::updateMe() {
  if (_window) _window->redraw(*this);
}

}  // namespace vorlix

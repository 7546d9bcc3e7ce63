#include "ui/gtk/page.h"

namespace vorlix {

Page::Page(std::shared_ptr<ScreenController> controller)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), _controller(std::move(controller)) {}

Page::~Page() = default;

void Page::goBack() {
  if (_onBack && !_startPage) _onBack();
}

}  // namespace vorlix

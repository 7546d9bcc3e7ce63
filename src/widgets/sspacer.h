#pragma once
// Fixed vertical gaps between the parts of a screen.

#include <gtkmm/box.h>

namespace vorlix {

struct Sspacer {
  // A managed gap of 10 pixels.
  static Gtk::Widget* s10() {
    auto* gap = Gtk::make_managed<Gtk::Box>();
    gap->set_size_request(-1, 10);
    return gap;
  }
};

}  // namespace vorlix

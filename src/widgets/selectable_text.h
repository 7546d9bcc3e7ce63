#pragma once
// Text a person may select with the mouse and copy (addresses, error
// details, values) without making it a Tab stop: the keyboard walks the
// controls, and a screen reader reads the text with the screen.

#include <gtkmm/label.h>

namespace vorlix {

inline void makeSelectableText(Gtk::Label& label) {
  label.set_selectable(true);
  label.set_can_focus(false);
}

}  // namespace vorlix

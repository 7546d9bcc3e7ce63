#pragma once
// GTK leaves the links inside a label unnamed for a screen reader ("link"):
// this names each one with its own words. Call it after every change of the
// label's markup.

#include <gtkmm/label.h>

namespace vorlix {

void nameLabelLinks(Gtk::Label& label);

}  // namespace vorlix

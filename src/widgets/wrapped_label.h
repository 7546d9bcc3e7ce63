#pragma once
// Running text in a label: left-aligned, wrapped between words, and inside
// a word only where a word is longer than the line.

#include <gtkmm/label.h>

namespace vorlix {

inline void wrapText(Gtk::Label& label) {
  label.set_xalign(0);
  label.set_line_wrap(true);
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
}

}  // namespace vorlix

#pragma once
// A value with its caption: a small bold grey caption (15 points) above the
// value in 18 points (bold when asked) or above a child; 20 pixels below.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <string>

namespace vorlix {

class TextLabel : public Gtk::Box {
 public:
  TextLabel(const std::string& label, const std::string& value, bool bold = false);
  TextLabel(const std::string& label, Gtk::Widget& child);

  void setValue(const std::string& value);

 private:
  explicit TextLabel(const std::string& label);

  Gtk::Label _caption;
  Gtk::Label _value;
};

}  // namespace vorlix

#pragma once
// Small form elements of the administration editors: a numeric field in a
// two-column table row, and the mark of a value that may not be changed.

#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

#include "utils/text_input.h"
#include "widgets/text_field_widget.h"

namespace vorlix {

// A table row: the label takes 70 % of the width, the field 30 %.
struct TableColumnWidth {
  static constexpr int kLabel = 7;
  static constexpr int kField = 3;
};

// A right-aligned, bold 18-point number field with a label before it; at
// most maxLength characters. Read-only while not enabled (it can still be
// focused, selected and copied).
class TableTextField : public Gtk::Grid {
 public:
  TableTextField(const std::string& label, int maxLength, bool boldLabel = false);
  void update(const TextInput& model, bool enabled);
  // Every change; Enter calls onSubmitted when set, else onChanged.
  std::function<void(const TextInput& value)> onChanged;
  std::function<void()> onSubmitted;
  [[nodiscard]] TextFieldWidget& field() { return _field; }

 private:
  Gtk::Label _label;
  TextFieldWidget _field;
};

// The given content, with "(Schreibgeschützt)" in red below it while the
// value may not be changed.
class ReadOnlyMark : public Gtk::Box {
 public:
  static constexpr const char* kText = "(Schreibgeschützt)";
  explicit ReadOnlyMark(Gtk::Widget& content);
  void setAllowed(bool allowed);

 private:
  Gtk::Label _mark;
};

}  // namespace vorlix

/*
 * Stacks a caption label above either a wrapped, selectable value label or a widget the caller
 * supplies. Each public constructor delegates to the private caption-only one, which packs the
 * caption first, so the value or child always sits beneath it.
 */
#include "widgets/text_label.h"

#include "widgets/selectable_text.h"


namespace vorlix {

TextLabel::TextLabel(const std::string& label) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2) {
  set_margin_bottom(20);
  _caption.set_text(label);
  _caption.set_xalign(0);
  _caption.get_style_context()->add_class("text-label-caption");
  pack_start(_caption, Gtk::PACK_SHRINK);
}

TextLabel::TextLabel(const std::string& label, const std::string& value, bool bold)
    : TextLabel(label) {
  _value.set_text(value);
  _value.set_xalign(0);
  _value.set_line_wrap(true);
  _value.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  makeSelectableText(_value);
  _value.get_style_context()->add_class("text-label-value");
  if (bold) _value.get_style_context()->add_class("bold");
  pack_start(_value, Gtk::PACK_SHRINK);
}

TextLabel::TextLabel(const std::string& label, Gtk::Widget& child) : TextLabel(label) {
  pack_start(child, Gtk::PACK_SHRINK);
}

void TextLabel::setValue(const std::string& value) {
  // The label is touched only when the text differs. Under the child constructor _value is never
  // packed, so a value set there is not shown.
  if (_value.get_text() != value) _value.set_text(value);
}

}  // namespace vorlix

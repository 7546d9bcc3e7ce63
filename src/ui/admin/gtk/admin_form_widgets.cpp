/*
 * Builds two small admin form elements. TableTextField puts a label and a numeric TextFieldWidget
 * in one grid row split by TableColumnWidth, and forwards the widget's change and Enter events to
 * its own onChanged and onSubmitted. ReadOnlyMark stacks the given content above a mark whose
 * visibility only setAllowed decides.
 */
#include "ui/admin/gtk/admin_form_widgets.h"

#include <atkmm/object.h>
#include <gtkmm/entry.h>

#include "ui/admin/gtk/admin_style.h"

namespace vorlix {

TableTextField::TableTextField(const std::string& label, int maxLength, bool boldLabel)
    : _field(TextFieldOptions{.bold = true,
                              .fontSizePt = 18,
                              .maxLength = maxLength,
                              .minWidth = 20,
                              .purpose = Gtk::INPUT_PURPOSE_DIGITS}) {
  installAdminStyle();
  // With equal columns, spans of kLabel and kField columns keep the same proportions at any width.
  set_column_homogeneous(true);
  set_column_spacing(12);
  _label.set_text(label);
  _label.set_xalign(0);
  _label.set_line_wrap(true);
  if (boldLabel) _label.get_style_context()->add_class("admin-bold");
  attach(_label, 0, 0, TableColumnWidth::kLabel, 1);
  _field.set_hexpand(true);
  attach(_field, TableColumnWidth::kLabel, 0, TableColumnWidth::kField, 1);
  // Applied only when the editor is a Gtk::Entry. The width is at least 2 characters, so a
  // maxLength of 0 or 1 still leaves room.
  if (auto* entry = dynamic_cast<Gtk::Entry*>(&_field.editor())) {
    entry->set_alignment(1.0);
    entry->set_max_length(maxLength);
    entry->set_width_chars(std::max(maxLength, 2));
  }
  _field.editor().get_accessible()->set_name(label);
  _label.set_mnemonic_widget(_field.editor());
  _field.onChanged = [this](const TextInput& value) {
    // The callback is copied before the call, so it may reassign onChanged while running.
    if (auto changed = onChanged) changed(value);
  };
  _field.onSubmit = [this] {
    if (auto submitted = onSubmitted) {
      submitted();
    } else if (auto changed = onChanged) {
      // Without onSubmitted, Enter reports the current text as a change; only text is filled in
      // and the selection keeps TextInput's defaults.
      TextInput value;
      value.text = _field.text();
      changed(value);
    }
  };
}

void TableTextField::update(const TextInput& model, bool enabled) {
  _field.update(model);
  _field.setReadOnly(!enabled);
}

ReadOnlyMark::ReadOnlyMark(Gtk::Widget& content) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2) {
  installAdminStyle();
  pack_start(content, Gtk::PACK_SHRINK);
  _mark.set_text(kText);
  _mark.set_xalign(0);
  _mark.get_style_context()->add_class("admin-read-only");
  // Keeps a show_all on a parent from showing the mark; only setAllowed makes it visible.
  _mark.set_no_show_all(true);
  pack_start(_mark, Gtk::PACK_SHRINK);
}

void ReadOnlyMark::setAllowed(bool allowed) { _mark.set_visible(!allowed); }

}  // namespace vorlix

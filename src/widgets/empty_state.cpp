/*
 * Builds the card's contents once: a warning icon beside a wrapping, selectable reason, with the
 * retry button below. After that, update only swaps the text and toggles visibility.
 */
#include "widgets/empty_state.h"

#include <atkmm/object.h>

#include "widgets/wrapped_label.h"
#include "widgets/selectable_text.h"

namespace vorlix {

EmptyState::EmptyState(OnPressed onRetry)
    : _column(Gtk::ORIENTATION_VERTICAL, 10),
      _row(Gtk::ORIENTATION_HORIZONTAL, 12),
      _retry(kRetry, std::move(onRetry)) {
  get_style_context()->add_class("empty-state");
  _icon.set_from_icon_name("dialog-warning-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _icon.set_valign(Gtk::ALIGN_START);
  wrapText(_text);
  makeSelectableText(_text);
  _row.pack_start(_icon, Gtk::PACK_SHRINK);
  _row.pack_start(_text, Gtk::PACK_EXPAND_WIDGET);
  _retry.set_halign(Gtk::ALIGN_START);
  _retry.get_accessible()->set_name(kRetry);
  _column.pack_start(_row, Gtk::PACK_SHRINK);
  _column.pack_start(_retry, Gtk::PACK_SHRINK);
  setChild(_column, false);
  // show_all first makes every inner widget visible. no_show_all then keeps a parent's later
  // show_all from revealing the empty card, so only update shows it.
  show_all();
  set_no_show_all(true);
  hide();
}

void EmptyState::update(const std::optional<std::string>& reason) {
  if (!reason) {
    hide();
    return;
  }
  // The text is replaced only when it differs, so repeated updates with the same reason leave the
  // label untouched.
  if (_text.get_text() != *reason) _text.set_text(*reason);
  // The reason also becomes the retry button's accessible description, so a screen reader reading
  // the button hears why it is there.
  _retry.get_accessible()->set_description(*reason);
  show();
}

}  // namespace vorlix

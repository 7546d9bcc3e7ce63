#pragma once
// Trims the context menu of a text entry, text view or selectable label to
// the actions the field allows.

namespace Gtk {
class Widget;
}

namespace vorlix {

struct PopupActions {
  bool copy = false;
  bool cut = false;
  bool paste = false;
  bool selectAll = false;
};

// Removes every other item (delete, emoji, input methods, separators) from
// the menu; a popup that is not a menu is left alone.
void filterPopupMenu(Gtk::Widget* popup, PopupActions allowed);

}  // namespace vorlix

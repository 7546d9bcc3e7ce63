#include "widgets/popup_menu_filter.h"

#include <glib.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/separatormenuitem.h>

#include <cstring>
#include <string>

namespace vorlix {
namespace {

// GTK marks the clipboard items of its text widgets with the signal they
// emit; "Select All" has none and is known by its label.
bool allowedItem(Gtk::MenuItem& item, const PopupActions& allowed) {
  const auto* signal =
      static_cast<const char*>(g_object_get_data(G_OBJECT(item.gobj()), "gtk-signal"));
  if (signal) {
    if (std::strcmp(signal, "copy-clipboard") == 0) return allowed.copy;
    if (std::strcmp(signal, "cut-clipboard") == 0) return allowed.cut;
    if (std::strcmp(signal, "paste-clipboard") == 0) return allowed.paste;
    return false;
  }
  const std::string label = item.get_label();
  return allowed.selectAll &&
         (label == g_dgettext("gtk30", "Select _All") || label == "Select _All");
}

}  // namespace

void filterPopupMenu(Gtk::Widget* popup, PopupActions allowed) {
  auto* menu = dynamic_cast<Gtk::Menu*>(popup);
  if (!menu) return;
  for (Gtk::Widget* child : menu->get_children()) {
    auto* item = dynamic_cast<Gtk::MenuItem*>(child);
    if (!item || dynamic_cast<Gtk::SeparatorMenuItem*>(child) || !allowedItem(*item, allowed)) {
      menu->remove(*child);
    }
  }
}

}  // namespace vorlix

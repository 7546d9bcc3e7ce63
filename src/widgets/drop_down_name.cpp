/*
 * Gives a drop-down and its inner toggle button an accessible name. The button's name joins the
 * drop-down's name with the chosen entry and is rewritten after every change. A depth-first walk
 * over the drop-down's internal children reaches the button.
 */
#include "widgets/drop_down_name.h"

#include <atkmm/object.h>
#include <gtkmm/togglebutton.h>

namespace vorlix {
namespace {

// Names every toggle button it meets and does not descend into them. Any other container is
// searched recursively, including its internal children.
void nameToggles(GtkWidget* widget, gpointer spoken) {
  if (GTK_IS_TOGGLE_BUTTON(widget)) {
    atk_object_set_name(gtk_widget_get_accessible(widget),
                        static_cast<const std::string*>(spoken)->c_str());
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &nameToggles, spoken);
}

void nameInnerButton(Gtk::ComboBox& dropDown, const std::string& spoken) {
  // The button is an internal child, maybe in a box of its own: forall, not
  // foreach, reaches it.
  gtk_container_forall(GTK_CONTAINER(dropDown.gobj()), &nameToggles,
                       const_cast<std::string*>(&spoken));
}

}  // namespace

void nameDropDown(Gtk::ComboBox& dropDown, const std::string& name,
                  std::function<std::string()> chosen) {
  dropDown.get_accessible()->set_name(name);
  // The lambda holds the drop-down by reference and is connected to that drop-down's own signal.
  // For name "Gruppe" and entry "A", the button is named "Gruppe: A". An empty entry, or no chosen
  // callback, leaves just "Gruppe".
  auto update = [&dropDown, name, chosen = std::move(chosen)] {
    const std::string entry = chosen ? chosen() : std::string();
    nameInnerButton(dropDown, entry.empty() ? name : name + ": " + entry);
  };
  update();
  dropDown.signal_changed().connect(update);
}

}  // namespace vorlix

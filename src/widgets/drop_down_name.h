#pragma once
// A drop-down's focus sits on a button inside it that GTK leaves unnamed:
// a screen reader would say "toggle button" and not which entry is chosen.
// This names the drop-down and that button with the drop-down's name and
// the chosen entry, and keeps the button's name current.
//
//   nameDropDown(_groups, "Bitte wähle eine Gruppe aus", [this] { return chosenName(); });

#include <gtkmm/combobox.h>

#include <functional>
#include <string>

namespace vorlix {

void nameDropDown(Gtk::ComboBox& dropDown, const std::string& name,
                  std::function<std::string()> chosen);

}  // namespace vorlix

#pragma once
// The head of an option card on the ballot and in the results: the option's
// name in bold and, when it has one, the short description with the
// "Mehr Infos" line, whose links are handed to the screen instead of being
// opened by the label.

#include <gtkmm/box.h>

#include <functional>
#include <string>

namespace vorlix {

// Packs the name and the description (skipped when empty) into column.
void packOptionHeader(Gtk::Box& column, const std::string& name, const std::string& description,
                      std::function<void(const std::string&)> onLink);

}  // namespace vorlix

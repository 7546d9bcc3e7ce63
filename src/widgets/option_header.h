#pragma once
// The head of an option card on the ballot and in the results: the option's
// name in bold and, when it has one, the description given as text and
// links (the caller cuts it), whose links are handed to the screen instead
// of being opened by the label.

#include <gtkmm/box.h>

#include <functional>
#include <string>
#include <vector>

#include "utils/text_span.h"

namespace vorlix {

// Packs the name and the description (skipped when empty) into column.
void packOptionHeader(Gtk::Box& column, const std::string& name,
                      const std::vector<TextSpan>& description,
                      std::function<void(const std::string&)> onLink);

}  // namespace vorlix

#pragma once
// Names and descriptions a server gives can be of any length. A label that
// shows one stays within the window: it wraps (inside a word where a word is
// longer than the line), shows at most a few lines ending in "…", and keeps
// the whole text in its tooltip.

#include <gtkmm/label.h>

#include <string>

namespace vorlix {

// Lines of a name before it is shortened.
inline constexpr int kLongTextLines = 3;

// Wraps the label and shortens it to `lines` lines.
void limitLines(Gtk::Label& label, int lines = kLongTextLines);

// The part of text a label is given: the shown lines never need more, and
// the layout of a label stays cheap for a text of megabytes.
[[nodiscard]] std::string shownPart(const std::string& text);

// Puts the text into the tooltip when it may not fit in the label's lines;
// a short text gets no tooltip.
void setWholeTextTooltip(Gtk::Label& label, const std::string& text);

// Sets a plain text on a label prepared by limitLines, with its tooltip.
void setLongText(Gtk::Label& label, const std::string& text);

}  // namespace vorlix

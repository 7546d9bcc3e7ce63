#include "widgets/long_text.h"

#include "utils/bounded_text.h"

namespace vorlix {
namespace {

// A few lines across a wide window hold far fewer characters than this.
constexpr size_t kShownBytes = 2000;
// Longer than this a text may not fit in its lines: the tooltip shows it.
constexpr size_t kTooltipFrom = 60;
// A tooltip reaches past the screen long before this.
constexpr size_t kTooltipBytes = 20000;

}  // namespace

void limitLines(Gtk::Label& label, int lines) {
  label.set_xalign(0);
  label.set_line_wrap(true);
  label.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label.set_ellipsize(Pango::ELLIPSIZE_END);
  label.set_lines(lines);
}

std::string shownPart(const std::string& text) { return boundedBodyText(text, kShownBytes); }

void setWholeTextTooltip(Gtk::Label& label, const std::string& text) {
  if (text.size() > kTooltipFrom) {
    label.set_tooltip_text(boundedBodyText(text, kTooltipBytes));
  } else {
    label.set_has_tooltip(false);
  }
}

void setLongText(Gtk::Label& label, const std::string& text) {
  label.set_text(shownPart(text));
  setWholeTextTooltip(label, text);
}

}  // namespace vorlix

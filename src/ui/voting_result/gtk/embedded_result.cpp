/*
 * Draws one option's bar chart as a row of columns. Each column holds a ResultBarArea, which
 * paints the count above a bar that grows up from the bottom, and a small VotingIconWidget below
 * it. EmbeddedResult builds its columns once from an OptionResult and keeps raw pointers to them.
 * setResult then refreshes bars, icons and accessible names in place, so a reused chart only
 * accepts results with the same number of bars. readAsText makes an inert figure read as a label.
 */
#include "ui/voting_result/gtk/embedded_result.h"

#include <atkmm/object.h>
#include <pangomm/layout.h>

#include "ui/icons_colors.h"
#include "widgets/voting_icon_widget.h"

namespace vorlix {
namespace {

constexpr int kCountGap = 4;  // between the count and its bar

// Measures a single "0" because only the line height is needed. The font must match the one in
// on_draw (bold, kCountSize), or the reserved space would not fit the drawn count.
int countLineHeight(Gtk::Widget& widget) {
  auto layout = widget.create_pango_layout("0");
  Pango::FontDescription font = widget.get_style_context()->get_font();
  font.set_weight(Pango::WEIGHT_BOLD);
  font.set_absolute_size(ResultBarArea::kCountSize * PANGO_SCALE);
  layout->set_font_description(font);
  int width = 0;
  int height = 0;
  layout->get_pixel_size(width, height);
  return height;
}

}  // namespace

void readAsText(Gtk::Widget& figure, const std::string& name) {
  // Sensitive, or it is announced as unavailable; still no tab stop and it
  // does nothing when clicked.
  figure.set_sensitive(true);
  figure.set_can_focus(false);
  auto accessible = figure.get_accessible();
  accessible->set_role(Atk::ROLE_LABEL);
  accessible->set_name(name);
}

ResultBarArea::ResultBarArea(ResultBar bar) : _bar(std::move(bar)) {
  // The width leaves 8 pixels on each side of the bar. The height stacks the count line, the gap
  // and kMaxBarHeight, so a count drawn above a bar just under 70 pixels still fits.
  set_size_request(kBarWidth + 16, countLineHeight(*this) + kCountGap + kMaxBarHeight);
  set_halign(Gtk::ALIGN_CENTER);
}

bool ResultBarArea::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double bottom = get_allocated_height();
  // barTop is measured from the bottom. With a height of 0 it equals the bottom, and only the
  // count is drawn, just above the baseline.
  const double barTop = bottom - _bar.height;
  if (_bar.height > 0) {
    cr->rectangle((width - kBarWidth) / 2, barTop, kBarWidth, _bar.height);
    cr->set_source_rgba(_bar.colour.red / 255.0, _bar.colour.green / 255.0,
                        _bar.colour.blue / 255.0, _bar.colour.alpha / 255.0);
    // fill_preserve keeps the rectangle path, so the following stroke outlines the same rectangle.
    cr->fill_preserve();
    // Pale bars (yellow, light green) keep an edge on the light card.
    cr->set_source_rgba(0, 0, 0, 0.12);
    cr->set_line_width(1);
    cr->stroke();
  }
  auto layout = create_pango_layout(std::to_string(_bar.count));
  Pango::FontDescription font = get_style_context()->get_font();
  font.set_weight(Pango::WEIGHT_BOLD);
  font.set_absolute_size(kCountSize * PANGO_SCALE);
  layout->set_font_description(font);
  int textWidth = 0;
  int textHeight = 0;
  layout->get_pixel_size(textWidth, textHeight);
  cr->set_source_rgb(0.11, 0.11, 0.12);
  cr->move_to((width - textWidth) / 2, barTop - kCountGap - textHeight);
  layout->show_in_cairo_context(cr);
  // Returning true stops other handlers from drawing over the area.
  return true;
}

void ResultBarArea::setBar(ResultBar bar) {
  _bar = std::move(bar);
  // on_draw reads _bar, so a redraw must be queued for the new values to appear.
  queue_draw();
}

EmbeddedResult::EmbeddedResult(const OptionResult& result)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 10) {
  set_halign(Gtk::ALIGN_START);
  for (const ResultBar& bar : result.bars) {
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
    auto* area = Gtk::make_managed<ResultBarArea>(bar);
    column->pack_start(*area, Gtk::PACK_SHRINK);
    auto* button = Gtk::make_managed<VotingIconWidget>();
    column->pack_start(*button, Gtk::PACK_SHRINK);
    pack_start(*column, Gtk::PACK_SHRINK);
    // These pointers stay valid while this box lives, because the managed columns are its
    // children.
    _columns.push_back({area, button});
  }
  auto accessible = get_accessible();
  accessible->set_role(Atk::ROLE_CHART);
  accessible->set_name("Balkendiagramm");
  // Sizes match by construction here. This call fills the icons, accessible names and chart
  // description that the loop above left empty.
  setResult(result);
}

bool EmbeddedResult::setResult(const OptionResult& result) {
  // The column count is fixed at construction, so a mismatch is rejected before anything is
  // changed.
  if (result.bars.size() != _columns.size()) return false;
  for (size_t n = 0; n < _columns.size(); ++n) {
    const ResultBar& bar = result.bars[n];
    auto [area, button] = _columns[n];
    area->setBar(bar);
    // Figures only: no action, so no tab stop.
    VotingIconOptions options{.size = VotingIconSize::small};
    // Round bars get a circle icon with the colour index; all others get a square with the
    // optional name.
    if (bar.round) {
      button->setCircle(circleIconLook(bar.value, bar.colourIndex, bar.namedValue), options);
    } else {
      button->setSquare(squareIconLook(bar.value, bar.namedValue), options);
    }
    // The value with its count, as the chart's description says it.
    readAsText(*button, bar.spokenValue + ": " + std::to_string(bar.count));
  }
  // The description carries every column's count, such as "Ja: 5, NEIN: 5, ENTHALTUNG: 1".
  get_accessible()->set_description(result.chartDescription);
  return true;
}

}  // namespace vorlix

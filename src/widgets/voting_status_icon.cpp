/*
 * Draws a voting status symbol on a 24 × 24 grid with Cairo paths, in the foreground colour of a
 * CSS class chosen by the tint. A provider installed once for the screen maps each class to its
 * colour, and on_draw reads that colour back from the style context. The accessible is given the
 * icon role and the caller's spoken text as its name.
 */
#include "widgets/voting_status_icon.h"

#include <atkmm/object.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <numbers>

namespace vorlix {
namespace {

using Symbol = VotingStatusIcon::Symbol;
using Tint = VotingStatusIcon::Tint;

const char* tintClass(Tint tint) {
  switch (tint) {
    case Tint::red:
      return "vorlix-status-red";
    case Tint::green:
      return "vorlix-status-green";
    case Tint::grey:
      return "vorlix-status-grey";
  }
  // Any value outside the switch falls back to grey.
  return "vorlix-status-grey";
}

void installTints() {
  // Installed once per process for the default screen, so every icon shares one provider.
  static const bool installed = [] {
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(
        ".vorlix-status-green { color: #4CAF50; }\n"
        ".vorlix-status-red { color: #F44336; }\n"
        ".vorlix-status-grey { color: rgba(0,0,0,0.45); }\n");
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return true;
  }();
  (void)installed;
}

void circle(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Radius 9 around the centre (12, 12), so with the line width of 2 the stroke spans 2 to 22 and
  // stays inside the grid.
  cr->arc(12, 12, 9, 0, 2 * std::numbers::pi);
}

}  // namespace

VotingStatusIconWidget::VotingStatusIconWidget(VotingStatusIcon icon, const std::string& spoken)
    : _icon(icon) {
  installTints();
  // A larger allocation is handled by the translation in on_draw, which keeps the symbol centred.
  set_size_request(kSize, kSize);
  set_valign(Gtk::ALIGN_CENTER);
  get_style_context()->add_class(tintClass(icon.tint));
  get_accessible()->set_role(Atk::ROLE_ICON);
  get_accessible()->set_name(spoken);
}

// Drawn on a 24 x 24 grid, centred in the allocation.
bool VotingStatusIconWidget::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Reading the colour with the current state flags lets the tint classes apply in every state.
  const Gdk::RGBA colour = get_style_context()->get_color(get_state_flags());
  cr->translate((get_allocated_width() - kSize) / 2.0, (get_allocated_height() - kSize) / 2.0);
  cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
  cr->set_line_width(2);
  cr->set_line_join(Cairo::LINE_JOIN_ROUND);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  switch (_icon.symbol) {
    case Symbol::stopCircleOutlined:
      circle(cr);
      cr->stroke();
      cr->rectangle(8.5, 8.5, 7, 7);
      cr->fill();
      break;
    case Symbol::checkCircleOutlined:
      circle(cr);
      cr->stroke();
      cr->move_to(7.5, 12.5);
      cr->line_to(10.5, 15.5);
      cr->line_to(16.5, 9);
      cr->stroke();
      break;
    case Symbol::barChartOutlined:
      // Three bars of different heights, outlined, standing on one line.
      cr->rectangle(5, 10, 3.5, 9);
      cr->rectangle(10.25, 5, 3.5, 14);
      cr->rectangle(15.5, 13, 3.5, 6);
      cr->stroke();
      break;
    case Symbol::playCircleFilled:
      // The triangle is cut out of the disc.
      cr->set_fill_rule(Cairo::FILL_RULE_EVEN_ODD);
      circle(cr);
      cr->move_to(10, 8);
      cr->line_to(16, 12);
      cr->line_to(10, 16);
      cr->close_path();
      cr->fill();
      break;
    case Symbol::deviceUnknown:
      cr->rectangle(7, 3, 10, 18);
      cr->stroke();
      // The question mark is placed at fixed coordinates and not measured, so its centring depends
      // on the font found for sans-serif.
      cr->select_font_face("sans-serif", Cairo::FONT_SLANT_NORMAL, Cairo::FONT_WEIGHT_BOLD);
      cr->set_font_size(10);
      cr->move_to(9.2, 15.5);
      cr->show_text("?");
      break;
  }
  // Returning true stops any further draw handlers from running.
  return true;
}

}  // namespace vorlix

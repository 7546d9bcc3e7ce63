/*
 * Draws one event row by hand as a windowless widget. It has a leading check or badge, the title
 * with the short description and a show-more or show-less link under it, and the counters at the
 * right. The Pango layouts are built lazily by ensureLayouts and dropped when texts, expansion or
 * the font change. geometryFor wraps them to a text width and caches the result keyed by
 * _laidOutWidth, and the size requests, allocation, link window and on_draw all read that
 * geometry. Clicks reach the link through an input-only GDK window placed over it, keys through
 * the widget's focus; both toggle setExpanded.
 */
#include "ui/event/gtk/event_row_view.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gdkmm/cursor.h>
#include <gdkmm/general.h>
#include <glibmm/markup.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <numbers>

#include "ui/event/gtk/event_widgets.h"
#include "widgets/long_text.h"

namespace vorlix {
namespace {

constexpr int kMargin = 8;
constexpr int kLeadingWidth = 40;  // titles line up whichever icon leads
constexpr int kColumnGap = 16;
constexpr int kTitleGap = 2;
// The text column never gets narrower than this, even when the row does.
constexpr int kMinTextWidth = 60;
constexpr int kNaturalTextWidth = 400;
constexpr int kCheckSize = 22;
constexpr int kBadgePaddingX = 6;
constexpr int kBadgePaddingY = 1;
constexpr double kBadgeRadius = 8;
constexpr int kBadgeFontPt = 9;

constexpr const char* kGreen = "#2e7d32";
constexpr const char* kBadgeGrey = "#bdbdbd";
constexpr const char* kBadgeRed = "#d32f2f";
constexpr const char* kLinkColor = "#0b2ebf";
constexpr const char* kLessColor = "#e91e63";

// Only shownPart of the title is laid out; the whole title reaches the tooltip through
// EventRowItem.
std::string titleMarkup(const EventRow& row) {
  const std::string escaped = Glib::Markup::escape_text(shownPart(row.title));
  return row.titleBold ? "<b>" + escaped + "</b>" : escaped;
}

// The first counter line may be bold and green, with the bold inside the colour span. Both lines
// are escaped before any tag goes around them.
std::string countersMarkup(const EventRow& row) {
  std::string first = Glib::Markup::escape_text(row.firstLine).raw();
  if (row.firstLineBold) first = "<b>" + first + "</b>";
  if (row.firstLineGreen)
    first = std::string("<span foreground=\"") + kGreen + "\">" + first + "</span>";
  return first + "\n" + Glib::Markup::escape_text(row.secondLine).raw();
}

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, const Gdk::RGBA& color) {
  cr->set_source_rgba(color.get_red(), color.get_green(), color.get_blue(), color.get_alpha());
}

// Traces four quarter arcs clockwise from the top right corner. The radius is clamped to half the
// smaller side, so a badge 14 pixels high gets radius 7 instead of 8.
void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                      double height, double radius) {
  constexpr double kQuarter = std::numbers::pi / 2;
  radius = std::min({radius, width / 2, height / 2});
  cr->begin_new_sub_path();
  cr->arc(x + width - radius, y + radius, radius, -kQuarter, 0);
  cr->arc(x + width - radius, y + height - radius, radius, 0, kQuarter);
  cr->arc(x + radius, y + height - radius, radius, kQuarter, 2 * kQuarter);
  cr->arc(x + radius, y + radius, radius, 2 * kQuarter, 3 * kQuarter);
  cr->close_path();
}

int pixelWidth(const Glib::RefPtr<Pango::Layout>& layout) {
  int width = 0;
  int height = 0;
  layout->get_pixel_size(width, height);
  return width;
}

int pixelHeight(const Glib::RefPtr<Pango::Layout>& layout) {
  int width = 0;
  int height = 0;
  layout->get_pixel_size(width, height);
  return height;
}

}  // namespace

// Without its own GdkWindow the row draws into its parent's. It takes focus only once it has a
// link.
EventRowView::EventRowView() {
  set_has_window(false);
  set_can_focus(false);
}

EventRowView::~EventRowView() = default;

// Changed texts drop every layout, because wrapping and heights change. A changed icon alone only
// invalidates the cached geometry.
void EventRowView::set(const EventRow& row) {
  const bool textsChanged =
      row.title != _row.title || row.titleBold != _row.titleBold ||
      row.shortDescription != _row.shortDescription || row.firstLine != _row.firstLine ||
      row.firstLineBold != _row.firstLineBold || row.firstLineGreen != _row.firstLineGreen ||
      row.secondLine != _row.secondLine;
  const bool iconChanged = row.icon != _row.icon;
  // A new description starts collapsed; an opened one stays open across redraws while its text
  // stays the same.
  if (row.shortDescription != _row.shortDescription) _expanded = false;
  _row = row;
  if (textsChanged) {
    dropLayouts();
    queue_resize();
  } else if (iconChanged) {
    _laidOutWidth = -1;  // the leading icon's height counts
    queue_resize();
  }
}

// The description layout differs between the states (whole text against shownPart, unlimited
// against a line limit), so all layouts are rebuilt.
void EventRowView::setExpanded(bool expanded) {
  if (expanded == _expanded) return;
  _expanded = expanded;
  dropLayouts();
  if (_hasLink) get_accessible()->set_name(_expanded ? kShowLess : kShowMore);
  queue_resize();
}

void EventRowView::ensureLayouts() const {
  if (_title) return;
  // The size vfuncs are const, so the layouts are caches filled from const code;
  // create_pango_layout itself needs the non-const widget.
  auto& self = const_cast<EventRowView&>(*this);
  _title = self.create_pango_layout("");
  _title->set_wrap(Pango::WRAP_WORD_CHAR);
  // A negative height caps the title at kLongTextLines lines, ellipsized at the end.
  _title->set_height(-kLongTextLines);
  _title->set_ellipsize(Pango::ELLIPSIZE_END);
  _title->set_markup(titleMarkup(_row));

  // A collapsed description shows a few lines: laying out megabytes for
  // them would stall the list.
  _description = self.create_pango_layout(_expanded ? _row.shortDescription
                                                    : shownPart(_row.shortDescription));
  _description->set_wrap(Pango::WRAP_WORD_CHAR);
  if (!_expanded) {
    _description->set_height(-kDescriptionLines);
    _description->set_ellipsize(Pango::ELLIPSIZE_END);
  }

  // Built for every row, but drawn only when geometryFor finds a link.
  _link = self.create_pango_layout(_expanded ? kShowLess : kShowMore);

  _counters = self.create_pango_layout("");
  _counters->set_markup(countersMarkup(_row));
  _counters->set_alignment(Pango::ALIGN_RIGHT);

  // The badge uses the widget's font at kBadgeFontPt points in bold; PANGO_SCALE turns points into
  // Pango units.
  _badge = self.create_pango_layout("new");
  Pango::FontDescription font = get_style_context()->get_font();
  font.set_size(kBadgeFontPt * PANGO_SCALE);
  font.set_weight(Pango::WEIGHT_BOLD);
  _badge->set_font_description(font);
  // Fresh layouts have no width, so the next geometryFor must lay them out.
  _laidOutWidth = -1;
}

void EventRowView::dropLayouts() {
  _title.reset();
  _description.reset();
  _link.reset();
  _counters.reset();
  _badge.reset();
  _laidOutWidth = -1;
}

// Everything but the text column: both margins, the leading column, two gaps and the counters'
// unwrapped width.
int EventRowView::fixedWidth() const {
  ensureLayouts();
  return 2 * kMargin + kLeadingWidth + 2 * kColumnGap + pixelWidth(_counters);
}

// Example: a 500-pixel row with 80-pixel counters leaves 500 − (16 + 40 + 32 + 80) = 332 for the
// text. A repeated request at the same text width returns the cached geometry without touching
// Pango.
EventRowView::Geometry EventRowView::geometryFor(int width) const {
  ensureLayouts();
  const int textWidth = std::max(kMinTextWidth, width - fixedWidth());
  if (textWidth == _laidOutWidth) return _geometry;
  _title->set_width(textWidth * PANGO_SCALE);
  _description->set_width(textWidth * PANGO_SCALE);
  _laidOutWidth = textWidth;

  Geometry g;
  g.textWidth = textWidth;
  g.titleHeight = pixelHeight(_title);
  g.textHeight = g.titleHeight;
  if (!_row.shortDescription.empty()) {
    g.descriptionHeight = pixelHeight(_description);
    g.textHeight += kTitleGap + g.descriptionHeight;
    // A link shows when the description is expanded, or when a collapsed one had to be ellipsized.
    // A description that fits gets none.
    g.link = _expanded || _description->is_ellipsized();
    if (g.link) {
      _link->get_pixel_size(g.linkWidth, g.linkHeight);
      g.textHeight += g.linkHeight;
    }
  }
  int leadingHeight = kCheckSize;
  if (_row.icon != EventRowIcon::check) leadingHeight = pixelHeight(_badge) + 2 * kBadgePaddingY;
  // The row is as high as its tallest column.
  g.contentHeight = std::max({g.textHeight, leadingHeight, pixelHeight(_counters)});
  _geometry = g;
  return g;
}

// Mirrors the text placement in on_draw, so the input window lies over the drawn link. The block
// is centred in the inner height but never above the top margin.
Gdk::Rectangle EventRowView::linkArea(const Geometry& g, int height) const {
  const int inner = height - 2 * kMargin;
  const int textTop = kMargin + std::max(0, (inner - g.textHeight) / 2);
  return {kMargin + kLeadingWidth + kColumnGap,
          textTop + g.titleHeight + kTitleGap + g.descriptionHeight, g.linkWidth, g.linkHeight};
}

// The height depends on the width because the title and description wrap.
Gtk::SizeRequestMode EventRowView::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

// Minimum and natural differ only in the text column, kMinTextWidth against kNaturalTextWidth.
void EventRowView::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = fixedWidth() + kMinTextWidth;
  natural = fixedWidth() + kNaturalTextWidth;
}

void EventRowView::get_preferred_height_vfunc(int& minimum, int& natural) const {
  int minimumWidth = 0;
  int naturalWidth = 0;
  get_preferred_width_vfunc(minimumWidth, naturalWidth);
  // Without a given width, the height is taken at the minimum width, where wrapping makes the row
  // tallest.
  get_preferred_height_for_width_vfunc(minimumWidth, minimum, natural);
}

void EventRowView::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                        int& natural) const {
  // Minimum and natural height are equal, so a row never shows less than its whole laid-out
  // content.
  minimum = natural = geometryFor(width).contentHeight + 2 * kMargin;
}

void EventRowView::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void EventRowView::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  // The allocated width sets the wrap, so the link may appear or vanish here, and its input window
  // follows.
  updateLinkState(geometryFor(allocation.get_width()).link);
  placeLinkWindow();
}

void EventRowView::updateLinkState(bool hasLink) {
  if (hasLink == _hasLink) return;
  _hasLink = hasLink;
  // Only a row with the link is a tab stop of its own.
  set_can_focus(hasLink);
  auto accessible = get_accessible();
  // A row with a link reads as a push button named after the link text; one without is a nameless
  // filler.
  accessible->set_role(hasLink ? Atk::ROLE_PUSH_BUTTON : Atk::ROLE_FILLER);
  accessible->set_name(hasLink ? (_expanded ? kShowLess : kShowMore) : "");
}

void EventRowView::placeLinkWindow() {
  // Nothing is placed before realize; on_realize and on_map call this again.
  if (!get_realized()) return;
  if (!_hasLink || !get_mapped()) {
    if (_linkWindow) _linkWindow->hide();
    return;
  }
  const Gtk::Allocation allocation = get_allocation();
  const Gdk::Rectangle area =
      linkArea(geometryFor(allocation.get_width()), allocation.get_height());
  // Adds the allocation origin because a windowless widget works in its parent window's
  // coordinates.
  const int x = allocation.get_x() + area.get_x();
  const int y = allocation.get_y() + area.get_y();
  const int width = std::max(1, area.get_width());
  const int height = std::max(1, area.get_height());
  if (!_linkWindow) {
    // Made for the rows that have the link only.
    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.x = x;
    attributes.y = y;
    attributes.width = width;
    attributes.height = height;
    attributes.event_mask = GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK;
    // Only x and y are marked among the optional attributes; register_window sends this window's
    // events to this widget.
    _linkWindow = Gdk::Window::create(get_window(), &attributes, GDK_WA_X | GDK_WA_Y);
    _linkWindow->set_cursor(Gdk::Cursor::create(get_display(), "pointer"));
    register_window(_linkWindow);
  } else {
    _linkWindow->move_resize(x, y, width, height);
  }
  _linkWindow->show();
}

void EventRowView::on_realize() {
  Gtk::Widget::on_realize();
  placeLinkWindow();
}

// The window is unregistered and destroyed before the base class unrealizes. The next realize
// creates a fresh one through placeLinkWindow.
void EventRowView::on_unrealize() {
  if (_linkWindow) {
    unregister_window(_linkWindow);
    // Destroying drops a reference; the pointer lets go of its own below.
    _linkWindow->reference();
    gdk_window_destroy(_linkWindow->gobj());
    _linkWindow.reset();
  }
  Gtk::Widget::on_unrealize();
}

void EventRowView::on_map() {
  Gtk::Widget::on_map();
  placeLinkWindow();
}

void EventRowView::on_unmap() {
  // Hiding on unmap keeps an unmapped row's input window from taking clicks.
  if (_linkWindow) _linkWindow->hide();
  Gtk::Widget::on_unmap();
}

bool EventRowView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  const Geometry g = geometryFor(width);
  auto style = get_style_context();
  const Gdk::RGBA text = style->get_color(get_state_flags());
  // inner is the height between the margins, and every column is centred within it.
  const int inner = height - 2 * kMargin;

  // The leading check or badge, centred in its column.
  if (_row.icon == EventRowIcon::check) {
    const double x = kMargin + (kLeadingWidth - kCheckSize) / 2.0;
    const double y = kMargin + (inner - kCheckSize) / 2.0;
    if (auto pixbuf = event_widgets::coloredIcon("object-select-symbolic", kGreen, kCheckSize)) {
      Gdk::Cairo::set_source_pixbuf(cr, pixbuf, x, y);
      cr->paint();
    } else {
      setSource(cr, Gdk::RGBA(kGreen));
      cr->set_line_width(3);
      cr->move_to(x + 3, y + kCheckSize * 0.55);
      cr->line_to(x + kCheckSize * 0.4, y + kCheckSize - 4);
      cr->line_to(x + kCheckSize - 2, y + 4);
      cr->stroke();
    }
  } else {
    int badgeTextWidth = 0;
    int badgeTextHeight = 0;
    _badge->get_pixel_size(badgeTextWidth, badgeTextHeight);
    const double badgeWidth = badgeTextWidth + 2 * kBadgePaddingX;
    const double badgeHeight = badgeTextHeight + 2 * kBadgePaddingY;
    const double x = kMargin + (kLeadingWidth - badgeWidth) / 2;
    const double y = kMargin + (inner - badgeHeight) / 2;
    // The badge is red for badgeRed and grey for every other non-check icon, with its text in
    // white.
    setSource(cr, Gdk::RGBA(_row.icon == EventRowIcon::badgeRed ? kBadgeRed : kBadgeGrey));
    roundedRectangle(cr, x, y, badgeWidth, badgeHeight, kBadgeRadius);
    cr->fill();
    cr->set_source_rgb(1, 1, 1);
    cr->move_to(x + kBadgePaddingX, y + kBadgePaddingY);
    _badge->show_in_cairo_context(cr);
  }

  // Title, description and link, centred as a block.
  const int textX = kMargin + kLeadingWidth + kColumnGap;
  // The same formula as linkArea, so the drawn link and its input window match.
  int y = kMargin + std::max(0, (inner - g.textHeight) / 2);
  setSource(cr, text);
  cr->move_to(textX, y);
  _title->show_in_cairo_context(cr);
  y += g.titleHeight;
  if (!_row.shortDescription.empty()) {
    y += kTitleGap;
    cr->move_to(textX, y);
    _description->show_in_cairo_context(cr);
    y += g.descriptionHeight;
    if (g.link) {
      setSource(cr, Gdk::RGBA(_expanded ? kLessColor : kLinkColor));
      cr->move_to(textX, y);
      _link->show_in_cairo_context(cr);
      // The focus ring surrounds the link only when the focus is visible.
      if (has_visible_focus())
        style->render_focus(cr, textX - 2, y - 1, g.linkWidth + 4, g.linkHeight + 2);
    }
  }

  // The counters at the right, centred.
  int countersWidth = 0;
  int countersHeight = 0;
  _counters->get_pixel_size(countersWidth, countersHeight);
  setSource(cr, text);
  // Right-aligned against the right margin and centred vertically at its natural size.
  cr->move_to(width - kMargin - countersWidth, kMargin + (inner - countersHeight) / 2.0);
  _counters->show_in_cairo_context(cr);
  return false;
}

bool EventRowView::on_button_press_event(GdkEventButton* event) {
  // Only a primary single press inside the link window toggles. Any other press returns false, so
  // the event goes on to the row.
  if (_linkWindow && event->window == _linkWindow->gobj() && event->button == 1 &&
      event->type == GDK_BUTTON_PRESS) {
    setExpanded(!_expanded);
    return true;
  }
  return false;
}

bool EventRowView::on_key_press_event(GdkEventKey* event) {
  // Without a link the view handles no keys. With one, Enter and Space toggle and are consumed,
  // and every other key passes on.
  if (!_hasLink) return false;
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
      setExpanded(!_expanded);
      return true;
    default:
      return false;
  }
}

void EventRowView::on_style_updated() {
  Gtk::Widget::on_style_updated();
  // Rows are restyled whenever a neighbour comes or goes; only another font
  // changes what the texts measure.
  const std::string font = get_style_context()->get_font().to_string();
  if (font == _font) return;
  _font = font;
  dropLayouts();
  queue_resize();
}

}  // namespace vorlix

/*
 * Draws one vote value as a button whose background, shape and symbol are painted with Cairo,
 * while the theme adds only the focus outline. squareButtonWidget and circleButtonWidget create a
 * managed widget and pass it to setSquare or setCircle, which both end in apply. apply stores the
 * shape, look and metrics, sets focusability and the accessible name, and stores the choice on the
 * GObject under kCheckedKey. A custom ATK accessible reads that data back to report a
 * toggle-button role and checked state. shapeSize is the single sizing rule used by the
 * preferred-size vfuncs and by on_draw, so the layout and the painting agree.
 */
#include "widgets/voting_icon_widget.h"

#include <atkmm/object.h>
#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtk/gtk-a11y.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>
#include <numbers>

// The accessible of an answer button that stands for a choice: a toggle
// button whose checked state is the chosen answer (the colour alone tells a
// screen reader nothing). Buttons without a choice stay plain buttons.
extern "C" {
// G_DEFINE_TYPE requires the parent instance struct as the first member so GObject casts to the
// button accessible work.
struct VorlixVotingIconAccessible {
  GtkButtonAccessible parent;
};
struct VorlixVotingIconAccessibleClass {
  GtkButtonAccessibleClass parent_class;
};
// apply writes this data on the widget's GObject and the accessible reads it, so the two share no
// other state.
static const char* const kCheckedKey = "vorlix-checked";  // 0: no choice, 1: not chosen, 2: chosen

// Generates vorlix_voting_icon_accessible_get_type and the
// vorlix_voting_icon_accessible_parent_class pointer used below, and expects the class_init and
// init functions defined after it.
G_DEFINE_TYPE(VorlixVotingIconAccessible, vorlix_voting_icon_accessible,
              GTK_TYPE_BUTTON_ACCESSIBLE)

static int vorlix_voting_icon_choice(AtkObject* object) {
  // A missing widget gives 0. Data that was never set comes back as NULL, which GPOINTER_TO_INT
  // turns into 0, so a button before its first apply counts as having no choice.
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
  return widget ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kCheckedKey)) : 0;
}

static AtkStateSet* vorlix_voting_icon_ref_state_set(AtkObject* object) {
  // Starts from the button accessible's own states and only adds to them, so focus and sensitivity
  // still come from the parent.
  AtkStateSet* states =
      ATK_OBJECT_CLASS(vorlix_voting_icon_accessible_parent_class)->ref_state_set(object);
  const int choice = vorlix_voting_icon_choice(object);
  if (choice > 0) atk_state_set_add_state(states, ATK_STATE_CHECKABLE);
  // A value of 1 gets CHECKABLE only, so an answer that is not chosen reads as an unchecked
  // toggle. A value of 2 also gets both CHECKED and PRESSED.
  if (choice == 2) {
    atk_state_set_add_state(states, ATK_STATE_CHECKED);
    atk_state_set_add_state(states, ATK_STATE_PRESSED);
  }
  return states;
}

static AtkRole vorlix_voting_icon_get_role(AtkObject* object) {
  if (vorlix_voting_icon_choice(object) > 0) return ATK_ROLE_TOGGLE_BUTTON;
  // Buttons without a choice keep whatever role the button accessible reports.
  return ATK_OBJECT_CLASS(vorlix_voting_icon_accessible_parent_class)->get_role(object);
}

// Only these two virtual functions are overridden; everything else is inherited from
// GtkButtonAccessible.
static void vorlix_voting_icon_accessible_class_init(VorlixVotingIconAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->ref_state_set = vorlix_voting_icon_ref_state_set;
  atk->get_role = vorlix_voting_icon_get_role;
}

// Holds no state of its own, because everything is read from the widget's data.
static void vorlix_voting_icon_accessible_init(VorlixVotingIconAccessible*) {}
}

namespace vorlix {
namespace {

// Added on every side in the preferred size and used as the top offset in on_draw.
constexpr int kMargin = 2;         // room for the focus outline
constexpr int kMinCircle = 30;     // a round button is never smaller
constexpr int kMinImageOnly = 50;  // an icon-only square button is never smaller
// The corner radius passed to roundedRectangle. It stays below half of the smallest square height
// (30), so the four arcs never overlap.
constexpr double kCorner = 6;      // of square buttons
constexpr double kPaddingX = 10;   // left and right of a labelled square
constexpr double kGlyphGap = 6;    // between symbol and label

// The theme draws nothing of these buttons but the focus outline. One
// provider for the screen: one per button gives each its own style cascade,
// which a page with thousands of buttons pays for in memory and time.
void installPlainButtonStyle() {
  // A function-local static runs the lambda once per process, thread-safely. The screen keeps a
  // reference to the provider after the local RefPtr is gone.
  static const bool installed = [] {
    auto provider = Gtk::CssProvider::create();
    // The selectors cover every button state so no theme background, border or padding appears.
    // Zero minimum sizes leave the size entirely to the preferred-size vfuncs.
    provider->load_from_data(
        "button.voting-icon, button.voting-icon:hover, button.voting-icon:active,"
        " button.voting-icon:disabled, button.voting-icon:checked {"
        " background: none; border: none; box-shadow: none; padding: 0;"
        " min-width: 0; min-height: 0; outline-offset: 0; }");
    // Needs a default screen, so the first button must be constructed after GTK is initialised.
    // Application priority wins over the theme.
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return true;
  }();
  (void)installed;
}

// Rgba channels are treated as 0–255 and scaled to Cairo's 0–1 range; for example 128 becomes
// about 0.502.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, Rgba colour) {
  cr->set_source_rgba(colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                      colour.alpha / 255.0);
}

void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                      double height, double radius) {
  constexpr double kQuarter = std::numbers::pi / 2;
  // A new sub-path keeps the first arc from being joined by a line to a current point left by
  // earlier drawing. Cairo connects consecutive arcs with straight lines, which form the four
  // sides.
  cr->begin_new_sub_path();
  cr->arc(x + width - radius, y + radius, radius, -kQuarter, 0);
  cr->arc(x + width - radius, y + height - radius, radius, 0, kQuarter);
  cr->arc(x + radius, y + height - radius, radius, kQuarter, 2 * kQuarter);
  cr->arc(x + radius, y + radius, radius, 2 * kQuarter, 3 * kQuarter);
  cr->close_path();
}

// A thumb up in a 24 x 24 box: the cuff at the left, the hand beside it.
void thumbUpPath(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The cuff is a separate rectangle sub-path that ends at x 5.5, before the hand starts at 7.5,
  // so filling both paints two shapes with a gap between them.
  cr->rectangle(1.5, 10, 4, 11);
  cr->move_to(7.5, 10);
  cr->line_to(13, 3.2);
  cr->curve_to(14.2, 2.2, 15.6, 3.4, 15.2, 4.8);
  cr->line_to(14.2, 9);
  cr->line_to(20.5, 9);
  cr->curve_to(21.9, 9, 22.8, 10.2, 22.5, 11.5);
  cr->line_to(20, 19.6);
  cr->curve_to(19.6, 20.5, 18.9, 21, 18, 21);
  cr->line_to(9.5, 21);
  cr->curve_to(8.4, 21, 7.5, 20.1, 7.5, 19);
  cr->close_path();
}

Glib::RefPtr<Pango::Layout> textLayout(const Gtk::Widget& widget, const std::string& text,
                                       double pixels) {
  // create_pango_layout is non-const in gtkmm, while the callers are const methods. A layout made
  // from the widget uses its Pango context.
  auto layout = const_cast<Gtk::Widget&>(widget).create_pango_layout(text);
  Pango::FontDescription font = widget.get_style_context()->get_font();
  font.set_weight(Pango::WEIGHT_BOLD);
  // Absolute size is in Pango units, so 16 pixels becomes 16 × PANGO_SCALE. The theme's family is
  // kept, but the weight is always bold.
  font.set_absolute_size(pixels * PANGO_SCALE);
  layout->set_font_description(font);
  return layout;
}

}  // namespace

VotingIconWidget* VotingIconWidget::squareButtonWidget(VotingIconLook look,
                                                       VotingIconOptions options, bool imageOnly) {
  // A managed widget is deleted by the container it is added to, so the caller must pack it into
  // one.
  auto* button = Gtk::make_managed<VotingIconWidget>();
  button->setSquare(std::move(look), std::move(options), imageOnly);
  return button;
}

VotingIconWidget* VotingIconWidget::circleButtonWidget(VotingIconLook look,
                                                       VotingIconOptions options) {
  auto* button = Gtk::make_managed<VotingIconWidget>();
  button->setCircle(std::move(look), std::move(options));
  return button;
}

// Naming the ObjectBase gives this class its own GType. Setting the accessible type on that class
// therefore changes only these buttons, not every Gtk::Button.
VotingIconWidget::VotingIconWidget() : Glib::ObjectBase("VorlixVotingIcon") {
  // This class's own accessible; set before any of them is made.
  static const bool accessibleSet = [this] {
    gtk_widget_class_set_accessible_type(GTK_WIDGET_GET_CLASS(gobj()),
                                         vorlix_voting_icon_accessible_get_type());
    return true;
  }();
  (void)accessibleSet;
  // Matches the selectors of the shared provider.
  get_style_context()->add_class("voting-icon");
  installPlainButtonStyle();
  set_relief(Gtk::RELIEF_NONE);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
}

void VotingIconWidget::setSquare(VotingIconLook look, VotingIconOptions options, bool imageOnly) {
  apply(Shape::square, std::move(look), std::move(options), imageOnly);
}

void VotingIconWidget::setCircle(VotingIconLook look, VotingIconOptions options) {
  apply(Shape::circle, std::move(look), std::move(options), false);
}

void VotingIconWidget::apply(Shape shape, VotingIconLook look, VotingIconOptions options,
                             bool imageOnly) {
  // Replaces the whole state, so reused widgets can be re-pointed with setSquare or setCircle.
  _shape = shape;
  _look = std::move(look);
  _metrics = votingIconMetrics(options.size);
  _imageOnly = imageOnly;
  // Read before the move, since the moved-from callback is left unspecified.
  const bool pressable = static_cast<bool>(options.onPressed);
  setOnPressed(std::move(options.onPressed));
  // Only a button that does something is a tab stop.
  set_can_focus(pressable);
  set_focus_on_click(pressable);
  auto accessible = get_accessible();
  accessible->set_name(options.accessibleName.empty() ? _look.label : options.accessibleName);
  // Mapping: no value gives 0, false gives 1 and true gives 2, matching what the accessible
  // functions read.
  const int choice = !options.checked ? 0 : (*options.checked ? 2 : 1);
  // This is 0 on the first apply, because the data has not been set yet.
  const int before = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(gobj()), kCheckedKey));
  g_object_set_data(G_OBJECT(gobj()), kCheckedKey, GINT_TO_POINTER(choice));
  // An unchanged choice sends no events. Example: going from 1 to 2 keeps the role and announces
  // checked and pressed as true. Going from 0 to 1 announces the role and then both states as
  // false.
  if (before != choice) {
    if (before == 0 || choice == 0) {
      // The role changes with it; property-change tells the caches.
      g_object_notify(G_OBJECT(accessible->gobj()), "accessible-role");
    }
    atk_object_notify_state_change(accessible->gobj(), ATK_STATE_CHECKED, choice == 2);
    atk_object_notify_state_change(accessible->gobj(), ATK_STATE_PRESSED, choice == 2);
  }
  // A new shape, size or label can change both the size and the painting.
  queue_resize();
  queue_draw();
}

// A fresh layout is built on each call, so shapeSize and on_draw each measure the current label
// and font.
Glib::RefPtr<Pango::Layout> VotingIconWidget::labelLayout() const {
  return textLayout(*this, _look.label, _metrics.textSize);
}

// Circle: the larger of 30 and buttonSize, e.g. 30 for small and 60 for large. Image-only square:
// at least 50 per side. Labelled square, small with a label of 40 × 19 px: glyph 20.8, height
// max(30, 30) = 30, width ceil(20 + 20.8 + 6 + 40) = 87, giving {87, 30}. The width is never below
// the height, so a short label still yields a square.
std::pair<int, int> VotingIconWidget::shapeSize() const {
  if (_shape == Shape::circle) {
    const int diameter = std::max(kMinCircle, _metrics.buttonSize);
    return {diameter, diameter};
  }
  if (_imageOnly) {
    const int side = std::max(kMinImageOnly, _metrics.buttonSize);
    return {side, side};
  }
  int labelWidth = 0;
  int labelHeight = 0;
  labelLayout()->get_pixel_size(labelWidth, labelHeight);
  const double glyph = _metrics.textSize * 1.3;
  const int height = std::max(_metrics.buttonSize, static_cast<int>(labelHeight * 1.6));
  const int width = static_cast<int>(std::ceil(2 * kPaddingX + glyph + kGlyphGap + labelWidth));
  return {std::max(width, height), height};
}

void VotingIconWidget::get_preferred_width_vfunc(int& minimum, int& natural) const {
  // Minimum equals natural, so the button asks for one fixed width: the shape plus the margin on
  // both sides.
  minimum = natural = shapeSize().first + 2 * kMargin;
}

void VotingIconWidget::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // Half the elevation is added for the shadow drawn below the shape, e.g. small: 30 + 4 + 2 = 36.
  minimum = natural = shapeSize().second + 2 * kMargin + _metrics.elevation / 2;
}

void VotingIconWidget::drawGlyph(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y,
                                 double size) const {
  switch (_look.glyph) {
    case VotingIconGlyph::none:
      return;
    case VotingIconGlyph::thumbUp:
    case VotingIconGlyph::thumbDown: {
      cr->save();
      cr->translate(x, y);
      // Maps the 24-unit path onto the requested box. save and restore undo the transform for the
      // drawing that follows.
      cr->scale(size / 24, size / 24);
      if (_look.glyph == VotingIconGlyph::thumbDown) {
        // The same hand turned upside down.
        cr->translate(24, 24);
        cr->rotate(std::numbers::pi);
      }
      thumbUpPath(cr);
      setSource(cr, _look.text);
      cr->fill();
      cr->restore();
      return;
    }
    case VotingIconGlyph::slash:
    case VotingIconGlyph::question: {
      const char* symbol = _look.glyph == VotingIconGlyph::slash ? "/" : "?";
      // The symbol is sized to 80 % of the box and centred by its measured pixel size.
      auto layout = textLayout(*this, symbol, size * 0.8);
      int width = 0;
      int height = 0;
      layout->get_pixel_size(width, height);
      setSource(cr, _look.text);
      cr->move_to(x + (size - width) / 2, y + (size - height) / 2);
      layout->show_in_cairo_context(cr);
      return;
    }
  }
}

bool VotingIconWidget::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const auto [width, height] = shapeSize();
  // Centres the shape horizontally in whatever width is allocated. The top is fixed at the margin,
  // so any extra height falls below the shadow.
  const double x = (get_allocated_width() - width) / 2.0;
  const double y = kMargin;
  auto outline = [&] {
    if (_shape == Shape::circle) {
      cr->begin_new_sub_path();
      cr->arc(x + width / 2.0, y + height / 2.0, width / 2.0, 0, 2 * std::numbers::pi);
    } else {
      roundedRectangle(cr, x, y, width, height, kCorner);
    }
  };

  // Shadow, fill, and a darker shade while hovered or pressed.
  cr->save();
  // The shadow is the same outline shifted down by half the elevation. Its alpha is 22 % of the
  // fill's alpha, so a fully transparent fill casts no shadow.
  cr->translate(0, _metrics.elevation / 2.0);
  outline();
  cr->set_source_rgba(0, 0, 0, 0.22 * _look.fill.alpha / 255.0);
  cr->fill();
  cr->restore();
  // fill consumed the path, so the outline is built again for the visible fill.
  outline();
  setSource(cr, _look.fill);
  // The path is preserved for the shading fill and the edge stroke that follow.
  cr->fill_preserve();
  const auto state = get_state_flags();
  // Without a handler there is no shading. Pressed takes precedence over hover, and a zero alpha
  // paints nothing.
  const double shade = !hasHandler()                             ? 0
                       : (state & Gtk::STATE_FLAG_ACTIVE) != 0   ? 0.18
                       : (state & Gtk::STATE_FLAG_PRELIGHT) != 0 ? 0.08
                                                                 : 0;
  cr->set_source_rgba(0, 0, 0, shade);
  cr->fill_preserve();
  // A thin edge keeps white buttons visible on white cards.
  cr->set_source_rgba(0, 0, 0, 0.15);
  cr->set_line_width(1);
  cr->stroke();

  if (_shape == Shape::circle) {
    auto layout = labelLayout();
    int labelWidth = 0;
    int labelHeight = 0;
    layout->get_pixel_size(labelWidth, labelHeight);
    setSource(cr, _look.text);
    cr->move_to(x + (width - labelWidth) / 2.0, y + (height - labelHeight) / 2.0);
    layout->show_in_cairo_context(cr);
  } else if (_imageOnly) {
    // Example, small image-only with width 50: a thumb is 27.5 px. Another glyph with glyphScale 3
    // gives 48, capped at 40.
    const double glyph =
        _look.glyph == VotingIconGlyph::thumbUp || _look.glyph == VotingIconGlyph::thumbDown
            ? width * 0.55
            : std::min(_metrics.textSize * _look.glyphScale, width * 0.8);
    drawGlyph(cr, x + (width - glyph) / 2, y + (height - glyph) / 2, glyph);
  } else {
    auto layout = labelLayout();
    int labelWidth = 0;
    int labelHeight = 0;
    layout->get_pixel_size(labelWidth, labelHeight);
    // Uses the same glyph size and gap as shapeSize, so when the width came from the content the
    // group starts exactly kPaddingX in. When the width was raised to the height, the group is
    // centred.
    const double glyph = _metrics.textSize * 1.3;
    const double contentWidth = glyph + kGlyphGap + labelWidth;
    const double left = x + (width - contentWidth) / 2;
    drawGlyph(cr, left, y + (height - glyph) / 2, glyph);
    setSource(cr, _look.text);
    cr->move_to(left + glyph + kGlyphGap, y + (height - labelHeight) / 2.0);
    layout->show_in_cairo_context(cr);
  }
  // The focus outline of the theme on top.
  return Gtk::Button::on_draw(cr);
}

}  // namespace vorlix

/*
 * Draws the vote pop-up as an overlay event box. show() rebuilds the button rows when the title
 * changes, fades the opacity in on a timer and focuses the abstention button. The inner _panel
 * swallows its own clicks, so only presses on the dark background reach on_button_press_event and
 * close the pop-up; Escape closes it too. on_focus keeps Tab cycling among the pop-up's buttons
 * while it is visible.
 */
#include "ui/voting/gtk/vote_popup.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/window.h>

#include <algorithm>

#include "ui/icons_colors.h"
#include "widgets/discard_children.h"
#include "widgets/voting_icon_widget.h"

namespace vorlix {
namespace {

// The large buttons carry no checked state, unlike the embedded ones.
VotingIconOptions largeOptions(const AnswerButton& button, OnPressed onPressed) {
  VotingIconOptions options;
  options.size = VotingIconSize::large;
  options.accessibleName = button.accessibleName;
  options.onPressed = std::move(onPressed);
  return options;
}

}  // namespace

VotePopup::VotePopup(std::function<void(int64_t)> onValue, std::function<void()> onClose)
    : _onValue(std::move(onValue)),
      _onClose(std::move(onClose)),
      _column(Gtk::ORIENTATION_VERTICAL, 16),
      _buttons(Gtk::ORIENTATION_VERTICAL, 12) {
  get_style_context()->add_class("vorlix-popup-background");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  _panel.set_halign(Gtk::ALIGN_CENTER);
  _panel.set_valign(Gtk::ALIGN_CENTER);
  _panel.set_visible_window(false);
  // Clicks between the buttons stay inside the panel.
  _panel.signal_button_press_event().connect([](GdkEventButton*) { return true; });
  _title.get_style_context()->add_class("vorlix-popup-title");
  _heading.get_style_context()->add_class("vorlix-popup-heading");
  _column.pack_start(_title, Gtk::PACK_SHRINK);
  _column.pack_start(_heading, Gtk::PACK_SHRINK);
  _column.pack_start(_buttons, Gtk::PACK_SHRINK);
  _panel.add(_column);
  add(_panel);
  _column.show_all();
  _panel.show();
  // A parent's show_all() will not reveal the pop-up; it appears only through show(layout).
  set_no_show_all(true);
  get_accessible()->set_role(Atk::ROLE_DIALOG);
}

void VotePopup::show(const VotePopupLayout* layout) {
  if (!layout) {
    _fade.disconnect();
    _shownTitle.clear();
    hide();
    return;
  }
  // The same title while visible keeps the current buttons, focus and fade; a layout with a new
  // title rebuilds them.
  if (is_visible() && _shownTitle == layout->title) return;
  _shownTitle = layout->title;
  _title.set_text(layout->title);
  get_accessible()->set_name(layout->title);
  get_accessible()->set_description(layout->heading.value_or(""));
  _heading.set_visible(layout->heading.has_value());
  if (layout->heading) _heading.set_text(*layout->heading);
  _panel.set_hexpand(layout->stretch);

  // The previous layout's buttons are thrown away before the new rows are built.
  discardChildren(_buttons);
  auto add = [this](Gtk::Box& row, const AnswerButton& b) {
    const int64_t value = b.value;
    auto options = largeOptions(b, [this, value] { _onValue(value); });
    VotingIconWidget* button =
        b.shape == AnswerButton::Shape::square
            ? VotingIconWidget::squareButtonWidget(squareIconLook(b.value, b.label),
                                                   std::move(options))
            : VotingIconWidget::circleButtonWidget(circleIconLook(b.value, b.colourIndex),
                                                   std::move(options));
    row.pack_start(*button, Gtk::PACK_SHRINK);
    return button;
  };
  auto* abstention = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  abstention->set_halign(Gtk::ALIGN_CENTER);
  // The abstention button gets its own centred row at the top and is the one that receives the
  // focus.
  VotingIconWidget* first = add(*abstention, layout->abstention);
  _buttons.pack_start(*abstention, Gtk::PACK_SHRINK);
  for (const auto& values : layout->rows) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    row->set_halign(Gtk::ALIGN_CENTER);
    for (const AnswerButton& b : values) add(*row, b);
    _buttons.pack_start(*row, Gtk::PACK_SHRINK);
  }
  _buttons.show_all();

  // Fades in from 0. For example, 100 ms after the start the opacity is 100/200 = 0.5; at 200 ms
  // it reaches 1, and fadeStep returns false, which ends the timer.
  set_opacity(0);
  Gtk::EventBox::show();
  first->grab_focus();
  _fadeStart = g_get_monotonic_time();
  _fade.disconnect();
  // Any earlier fade is disconnected first, so only one timer changes the opacity.
  _fade = Glib::signal_timeout().connect(sigc::mem_fun(*this, &VotePopup::fadeStep), 16);
}

bool VotePopup::fadeStep() {
  // g_get_monotonic_time is in microseconds; dividing by 1000 gives milliseconds.
  const double elapsed = (g_get_monotonic_time() - _fadeStart) / 1000.0;
  set_opacity(std::min(1.0, elapsed / kFadeInMs));
  return elapsed < kFadeInMs;
}

bool VotePopup::on_button_press_event(GdkEventButton*) {
  // Only presses beside the panel reach here.
  if (_onClose) _onClose();
  return true;
}

bool VotePopup::on_focus(Gtk::DirectionType direction) {
  // A hidden pop-up declines the focus, so Tab moves on past it.
  if (!is_visible()) return false;
  if (_panel.child_focus(direction)) return true;
  // Past the last button: round to the first one (or back to the last).
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  return _panel.child_focus(direction);
}

bool VotePopup::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape) {
    if (_onClose) _onClose();
    return true;
  }
  // Other keys get the default handling.
  return Gtk::EventBox::on_key_press_event(event);
}

}  // namespace vorlix

/*
 * Builds an option card once from an OptionInput and redraws it through update(), which compares
 * the new input with the last one drawn (_drawn) and touches only the widgets whose part changed.
 * EmbeddedVoting does the same for its row of answer buttons, creating new widgets only when the
 * number of buttons changes. The trailing control is chosen once, in the constructor, from the
 * initial input's kind. Presses leave the card only through the OptionItemActions callbacks. The
 * _updating flag stops the toggled signals that update() itself causes from being reported back as
 * user actions.
 */
#include "ui/voting/gtk/option_item.h"

#include <atkmm/object.h>
#include <glibmm/markup.h>
#include <gtkmm/separator.h>

#include "ui/icons_colors.h"
#include "ui/voting_result/link_text.h"
#include "widgets/option_header.h"

namespace vorlix {
namespace {

// The selected flag becomes the icon's checked state, so the embedded buttons show which answer is
// chosen.
VotingIconOptions iconOptions(const AnswerButton& button, VotingIconSize size,
                              OnPressed onPressed) {
  VotingIconOptions options;
  options.size = size;
  options.accessibleName = button.accessibleName;
  options.checked = button.selected;
  options.onPressed = std::move(onPressed);
  return options;
}

}  // namespace

EmbeddedVoting::EmbeddedVoting(std::function<void(int64_t)> onValue)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4), _onValue(std::move(onValue)) {}

void EmbeddedVoting::update(const std::vector<AnswerButton>& buttons, int height) {
  // Identical input has nothing to redraw.
  if (buttons == _drawn) return;
  // A different count throws away every button widget and makes new ones; clearing _drawn makes
  // the loop below draw each new widget.
  if (buttons.size() != _buttons.size()) {
    for (auto* button : _buttons) remove(*button);
    _buttons.clear();
    for (size_t i = 0; i < buttons.size(); ++i) {
      auto* button = Gtk::make_managed<VotingIconWidget>();
      button->set_valign(Gtk::ALIGN_CENTER);
      pack_start(*button, Gtk::PACK_SHRINK);
      _buttons.push_back(button);
    }
    _drawn.clear();
  }
  // An empty row gets a requested height of 0, so it takes no space in the card.
  set_size_request(-1, buttons.empty() ? 0 : height);
  for (size_t i = 0; i < buttons.size(); ++i) {
    const AnswerButton& b = buttons[i];
    // Only changed buttons are redrawn. For example, with three buttons where only the second
    // one's selection flipped, only index 1 is set again.
    if (i < _drawn.size() && _drawn[i] == b) continue;
    const int64_t value = b.value;
    // The value is copied into the callback because `buttons` belongs to the caller; `this` is
    // captured, and the widget lives inside this box.
    auto options = iconOptions(b, VotingIconSize::small, [this, value] { _onValue(value); });
    if (b.shape == AnswerButton::Shape::square) {
      _buttons[i]->setSquare(squareIconLook(b.value, b.label, b.selected), std::move(options));
    } else {
      _buttons[i]->setCircle(circleIconLook(b.value, b.colourIndex, std::nullopt, b.selected),
                             std::move(options));
    }
    _buttons[i]->show();
  }
  _drawn = buttons;
  // The whole row hides when there are no buttons.
  set_visible(!buttons.empty());
}

// Members are initialised in declaration order, and _actions comes before _embedded, so the
// embedded callback reads an already moved-in _actions.
OptionItem::OptionItem(const VotingOption& option, std::string type, const OptionInput& initial,
                       Gtk::RadioButton::Group& group, OptionItemActions actions)
    : _optionId(option.id),
      _type(std::move(type)),
      _actions(std::move(actions)),
      _column(Gtk::ORIENTATION_VERTICAL, 4),
      _row(Gtk::ORIENTATION_HORIZONTAL, 8),
      _rowLeft(Gtk::ORIENTATION_VERTICAL, 4),
      _embedded([this](int64_t value) {
        if (_actions.onValue) _actions.onValue(value);
      }) {
  get_style_context()->add_class("vorlix-option-card");
  _column.set_margin_top(10);
  _column.set_margin_bottom(10);
  _column.set_margin_start(14);
  _column.set_margin_end(14);
  add(_column);

  packOptionHeader(_column, option.name, linkSpans(optionDescriptionText(option)),
                   [this](const std::string& url) {
                     if (_actions.onLink) _actions.onLink(url);
                   });
  auto* divider = Gtk::make_managed<Gtk::Separator>();
  divider->set_margin_top(4);
  divider->set_margin_bottom(4);
  _column.pack_start(*divider, Gtk::PACK_SHRINK);

  _rowTitle.set_xalign(0);
  _rowLeft.pack_start(_rowTitle, Gtk::PACK_SHRINK);
  _rowLeft.pack_start(_embedded, Gtk::PACK_SHRINK);
  _row.pack_start(_rowLeft, Gtk::PACK_EXPAND_WIDGET);
  _column.pack_start(_row, Gtk::PACK_SHRINK);
  // The trailing control is added before show_all_children so that it is shown too.
  // update(initial) runs last, with _drawn still empty, so every part is drawn once.
  buildTrailing(initial.trailing.kind, group);
  show_all_children();
  update(initial);
}

void OptionItem::buildTrailing(TrailingControl::Kind kind, Gtk::RadioButton::Group& group) {
  using Kind = TrailingControl::Kind;
  // Each kind sets at most one of _value, _radio and _check; the placeholder sets none. update()
  // and focusTrailing() test these pointers to find the control.
  Gtk::Widget* trailing = nullptr;
  switch (kind) {
    case Kind::yesNoValue:
    case Kind::pointsValue:
      _value = Gtk::make_managed<VotingIconWidget>();
      trailing = _value;
      break;
    case Kind::radio:
      _radio = Gtk::make_managed<Gtk::RadioButton>(group);
      _radio->signal_toggled().connect([this] {
        // The radio reports only when it becomes active, because a group switches the others off.
        // _updating hides the set_active calls made in update().
        if (!_updating && _radio->get_active() && _actions.onChoose) _actions.onChoose();
      });
      trailing = _radio;
      break;
    case Kind::checkBox:
      _check = Gtk::make_managed<Gtk::CheckButton>();
      _check->signal_toggled().connect([this] {
        if (!_updating && _actions.onTick) _actions.onTick(_check->get_active());
      });
      trailing = _check;
      break;
    case Kind::placeholder: {
      auto* square = Gtk::make_managed<Gtk::EventBox>();
      square->get_style_context()->add_class("vorlix-placeholder");
      square->set_size_request(40, 40);
      trailing = square;
      break;
    }
  }
  trailing->set_valign(Gtk::ALIGN_CENTER);
  _row.pack_end(*trailing, Gtk::PACK_SHRINK);
}

void OptionItem::update(const OptionInput& input) {
  using Kind = TrailingControl::Kind;
  _updating = true;
  // The title is escaped before it goes into the italic markup, so characters such as '<' in it
  // show as text.
  if (!_drawn || _drawn->rowTitle != input.rowTitle)
    _rowTitle.set_markup("<i>" + Glib::Markup::escape_text(input.rowTitle) + "</i>");
  _embedded.update(input.buttons, input.embeddedRowHeight);

  const TrailingControl& t = input.trailing;
  // Only value, checked and accessible name are compared; a change of kind or of opensPopup alone
  // does not redraw the trailing control.
  const bool trailingChanged = !_drawn || _drawn->trailing.value != t.value ||
                               _drawn->trailing.checked != t.checked ||
                               _drawn->trailing.accessibleName != t.accessibleName;
  if (trailingChanged) {
    if (_value) {
      VotingIconOptions options;
      options.accessibleName = t.accessibleName;
      // A yes/no value is drawn as a small square. A points value is drawn as a middle circle
      // whose colour comes from consensuColor for the voting type and value; with no value there
      // is no colour.
      if (t.kind == Kind::yesNoValue) {
        options.size = VotingIconSize::small;
        _value->setSquare(squareIconLook(t.value), std::move(options), true);
      } else {
        options.size = VotingIconSize::middle;
        // The circle is pressable only when the input says it opens the pop-up.
        if (t.opensPopup)
          options.onPressed = [this] {
            if (_actions.onPopup) _actions.onPopup();
          };
        std::optional<int64_t> colour;
        if (t.value) colour = consensuColor(_type, *t.value);
        _value->setCircle(circleIconLook(t.value, colour), std::move(options));
      }
    }
    if (_radio) _radio->get_accessible()->set_name(t.accessibleName);
    if (_check) _check->get_accessible()->set_name(t.accessibleName);
  }
  // What the ballot holds, also after a refused tick that GTK had drawn.
  if (_radio && t.checked && !_radio->get_active()) _radio->set_active(true);
  // The radio above is only switched on; turning another radio on in the group switches this one
  // off. The check box follows t.checked in both directions.
  if (_check && _check->get_active() != t.checked) _check->set_active(t.checked);
  // The input just drawn becomes the baseline for the next comparison.
  _drawn = input;
  _updating = false;
}

}  // namespace vorlix

namespace vorlix {

// At most one of the three pointers is set, so the focus goes to whichever control exists; a
// placeholder card takes no focus.
void OptionItem::focusTrailing() {
  if (_value) _value->grab_focus();
  if (_radio) _radio->grab_focus();
  if (_check) _check->grab_focus();
}

}  // namespace vorlix

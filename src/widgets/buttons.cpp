/*
 * Gtk buttons whose only action is an OnPressed handler. HandlerButton turns sensitive when it has
 * a handler and calls it on click, and ButtonMain adds a wrapping centred label and style classes.
 * SubmitButton folds enabled, busy and handler into sensitivity and a spinner, while ButtonSub and
 * ButtonIcon set their label or icon.
 */
#include "widgets/buttons.h"

#include <atkmm/object.h>

namespace vorlix {

HandlerButton::HandlerButton() { set_sensitive(false); }

void HandlerButton::setOnPressed(OnPressed onPressed) {
  _onPressed = std::move(onPressed);
  set_sensitive(static_cast<bool>(_onPressed));
}

void HandlerButton::on_clicked() {
  Gtk::Button::on_clicked();
  // A copy: the handler may replace itself (a redraw inside it).
  if (OnPressed handler = _onPressed) handler();
}

ButtonMain::ButtonMain(Style style) {
  // This constructor adds no child. _label is only configured, and the public constructors or
  // SubmitButton place it.
  _label.set_line_wrap(true);
  _label.set_justify(Gtk::JUSTIFY_CENTER);
  set_hexpand(true);
  set_halign(Gtk::ALIGN_FILL);
  get_style_context()->add_class("button-main");
  setStyle(style);
}

ButtonMain::ButtonMain(const std::string& text, Style style, OnPressed onPressed)
    : ButtonMain(style) {
  add(_label);
  setText(text);
  setOnPressed(std::move(onPressed));
}

ButtonMain::ButtonMain(Gtk::Widget& child, Style style, OnPressed onPressed) : ButtonMain(style) {
  add(child);
  setOnPressed(std::move(onPressed));
}

void ButtonMain::setText(const std::string& text) {
  // An unchanged text returns early and leaves the accessible name untouched.
  if (_label.get_text() == text) return;
  _label.set_text(text);
  // The label sits inside other widgets in some buttons: name the button.
  get_accessible()->set_name(text);
}

void ButtonMain::setStyle(Style style) {
  auto context = get_style_context();
  // Only the voting class toggles, so the style can change either way after construction.
  if (style == Style::voting) {
    context->add_class("button-voting");
  } else {
    context->remove_class("button-voting");
  }
}

SubmitButton::SubmitButton(const std::string& text, Style style) : ButtonMain(style) {
  setText(text);
  _content.add(_label);
  add(_content);
  _spinner.set_size_request(20, 20);
  _spinner.set_halign(Gtk::ALIGN_CENTER);
  _spinner.set_valign(Gtk::ALIGN_CENTER);
  // no_show_all keeps show_all below from revealing the spinner; only refresh shows it, while
  // busy.
  _spinner.set_no_show_all(true);
  _spinner.get_style_context()->add_class("vorlix-loader");
  _content.add_overlay(_spinner);
  _content.show_all();
}

void SubmitButton::update(bool enabled, bool busy, OnPressed onPressed) {
  _enabled = enabled;
  _busy = busy;
  // The base version is called directly so that refresh runs once, after _enabled and _busy are
  // set.
  ButtonMain::setOnPressed(std::move(onPressed));
  refresh();
}

void SubmitButton::update(bool enabled, bool busy, OnPressed onPressed, const std::string& text) {
  setText(text);
  update(enabled, busy, std::move(onPressed));
}

void SubmitButton::setOnPressed(OnPressed onPressed) {
  ButtonMain::setOnPressed(std::move(onPressed));
  refresh();
}

void SubmitButton::refresh() {
  // This overrides the sensitivity HandlerButton set from the handler alone: enabled with a
  // handler but busy stays insensitive.
  set_sensitive(_enabled && !_busy && hasHandler());
  if (_busy) {
    _spinner.show();
    _spinner.start();
    _label.set_opacity(0.35);
  } else {
    _spinner.stop();
    _spinner.hide();
    _label.set_opacity(1.0);
  }
}

ButtonSub::ButtonSub(const std::string& text, OnPressed onPressed) {
  set_label(text);
  set_halign(Gtk::ALIGN_START);
  get_style_context()->add_class("button-sub");
  setOnPressed(std::move(onPressed));
}

ButtonIcon::ButtonIcon(const std::string& iconName, const std::string& tooltip,
                       OnPressed onPressed) {
  setIcon(iconName);
  add(_image);
  set_relief(Gtk::RELIEF_NONE);
  set_valign(Gtk::ALIGN_CENTER);
  get_style_context()->add_class("button-icon");
  if (!tooltip.empty()) {
    set_tooltip_text(tooltip);
    // An icon alone says nothing to a screen reader: the tooltip's words
    // are its name.
    get_accessible()->set_name(tooltip);
  }
  setOnPressed(std::move(onPressed));
}

void ButtonIcon::setIcon(const std::string& iconName) {
  _image.set_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
}

}  // namespace vorlix

#include "widgets/server_error_message.h"

#include <glibmm/main.h>
#include <gtkmm/clipboard.h>
#include <atkmm/object.h>
#include <gtkmm/menu.h>
#include <pangomm/attrlist.h>

#include "widgets/popup_menu_filter.h"
#include "widgets/selectable_text.h"

namespace vorlix {

ServerErrorMessage::ServerErrorMessage() : _panel(Gtk::ORIENTATION_VERTICAL, 4) {
  set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_UP);
  set_reveal_child(false);
  set_valign(Gtk::ALIGN_END);
  _panel.get_style_context()->add_class("server-error-panel");
  makeSelectableText(_message);
  _message.set_line_wrap(true);
  _message.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  _message.set_xalign(0);
  _message.get_style_context()->add_class("server-error-text");
  Pango::AttrList attributes;
  auto scale = Pango::Attribute::create_attr_scale(1.2);
  attributes.insert(scale);
  _message.set_attributes(attributes);
  _message.signal_populate_popup().connect([](Gtk::Menu* menu) {
    filterPopupMenu(menu, PopupActions{.copy = true, .selectAll = true});
  });
  _copy.set_label(kCopyLabel);
  _copy.set_halign(Gtk::ALIGN_START);
  _copy.get_style_context()->add_class("button-sub");
  _copy.signal_clicked().connect([this] { Gtk::Clipboard::get()->set_text(_clipboardText); });
  _panel.pack_start(_message, Gtk::PACK_SHRINK);
  _panel.pack_start(_copy, Gtk::PACK_SHRINK);
  add(_panel);
  _panel.show_all();
  // A shut panel is out of the keyboard's and the screen reader's way: its
  // copy button would stand there without an error.
  property_child_revealed().signal_changed().connect([this] {
    if (!get_reveal_child() && !get_child_revealed()) _panel.hide();
  });
  _panel.hide();
  _panel.set_no_show_all(true);
  // Screen readers speak a notification when it appears, wherever the focus
  // is; the panel's name is the message.
  _panel.get_accessible()->set_role(Atk::ROLE_NOTIFICATION);
}

void ServerErrorMessage::showMessage(const std::string& message, std::string clipboardText) {
  _message.set_text("\n" + message + "\n");
  _panel.get_accessible()->set_name(message);
  _clipboardText = std::move(clipboardText);
  _panel.show();
  show();
  set_reveal_child(true);
  _timer.start(kShowFor, [this] { onTimeout(); });
}

std::string ServerErrorMessage::message() const {
  // Without the line breaks around it.
  std::string text = _message.get_text();
  if (text.size() >= 2 && text.front() == '\n' && text.back() == '\n')
    text = text.substr(1, text.size() - 2);
  return text;
}

void ServerErrorMessage::dismiss() {
  _timer.stop();
  set_reveal_child(false);
}

bool ServerErrorMessage::onTimeout() {
  set_reveal_child(false);
  return false;
}

}  // namespace vorlix

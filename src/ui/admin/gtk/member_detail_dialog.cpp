/*
 * Builds a modal dialog that shows one member's data in read-only fields above four response
 * buttons, and hands every user action back to its owner through the Actions callbacks. The three
 * action buttons call their callback and leave the dialog open. Every other response (cancel,
 * Escape, the close button) goes through finish(false) to Actions::closed. show() copies a
 * MemberDetail into the widgets, setBusy() and showError() track the action that is running, and
 * updateButtons() derives each button's sensitivity from _busy and the detail's flags.
 */
#include "ui/admin/gtk/member_detail_dialog.h"

#include <atkmm/object.h>
#include <gtkmm/buttonbox.h>

#include <algorithm>

#include "ui/admin/gtk/admin_style.h"
#include "widgets/selectable_text.h"

namespace vorlix {
namespace {

using C = AdminParticipantsController;
// The share of the window's height the dialog takes.
constexpr double kHeightShare = 0.6;

}  // namespace

MemberDetailDialog::MemberDetailDialog(Gtk::Window* parent, Actions actions)
    : Gtk::Dialog("", true),
      _actions(std::move(actions)),
      _column(Gtk::ORIENTATION_VERTICAL, 6),
      _statusRow(Gtk::ORIENTATION_HORIZONTAL, 8) {
  installAdminStyle();
  if (parent) {
    set_transient_for(*parent);
    const int height = parent->get_height();
    // The default height follows the parent. For example, a parent 1000 px high gives 600 px; a
    // parent not yet sized (height 0) gives -1, which lets GTK pick the natural height.
    set_default_size(kWidth, height > 0 ? static_cast<int>(height * kHeightShare) : -1);
  } else {
    set_default_size(kWidth, -1);
  }
  // The default size alone would let the dialog shrink below kWidth; the size request fixes kWidth
  // as the minimum width.
  set_size_request(kWidth, -1);
  set_modal(true);
  property_destroy_with_parent() = true;
  // Once on screen it asks for the keyboard itself, also where no window
  // manager hands it over (as the window's other dialogs do).
  signal_map_event().connect(
      [this](GdkEventAny*) {
        // Returning false lets the map event go on to GTK's own handlers after present() has
        // raised the dialog.
        present();
        return false;
      },
      true);

  auto* area = get_content_area();
  // The margin goes round the fields only: the buttons below need the
  // whole width.
  _column.set_border_width(16);
  _heading.set_xalign(0);
  _heading.set_line_wrap(true);
  _heading.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  _heading.get_style_context()->add_class("admin-bold");
  makeSelectableText(_heading);
  _column.pack_start(_heading, Gtk::PACK_SHRINK);

  _participantId.set_editable(false);
  _participantId.set_placeholder_text(kParticipantId);
  packField(kParticipantId, _participantId, _idCaption);
  setupTwoLines(_keyScroll, _publicKey, kPublicKey);
  packField(kPublicKey, _keyScroll, _keyCaption);
  setupTwoLines(_codeScroll, _code, kCode);
  packField(kCode, _codeScroll, _codeCaption);

  _delivered.set_label(kDelivered);
  // A mark of what happened, not a switch: a click gives it back its state.
  _delivered.signal_toggled().connect([this] {
    // show() and this handler set the box themselves with _showing raised, so the toggle they
    // cause is ignored instead of looping. A user's click is turned back to _detail.delivered.
    if (_showing || _delivered.get_active() == _detail.delivered) return;
    _showing = true;
    _delivered.set_active(_detail.delivered);
    _showing = false;
  });
  _delivered.get_accessible()->set_description("schreibgeschützt");
  _column.pack_start(_delivered, Gtk::PACK_SHRINK);

  _error.set_xalign(0);
  _error.set_line_wrap(true);
  _error.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  _error.get_style_context()->add_class("admin-status-red");
  makeSelectableText(_error);
  _statusRow.pack_start(_spinner, Gtk::PACK_SHRINK);
  _statusRow.pack_start(_error, Gtk::PACK_EXPAND_WIDGET);
  _column.pack_start(_statusRow, Gtk::PACK_SHRINK);
  area->pack_start(_column, Gtk::PACK_EXPAND_WIDGET);

  // The enum values 1 to 3 are positive, so they cannot clash with GTK's predefined responses,
  // which are negative.
  _fetchKey = add_button(C::kFetchKey, fetchKey);
  _send = add_button(C::kSend, send);
  _remove = add_button(C::kDelete, remove);
  _remove->get_style_context()->add_class("destructive-action");
  auto* cancel = add_button(C::kCancel, Gtk::RESPONSE_CANCEL);
  // Enter activates "Abbrechen", so it never starts an action by accident.
  set_default_response(Gtk::RESPONSE_CANCEL);
  // Each button as wide as its words: four of the widest would not fit
  // the dialog's width.
  if (Gtk::ButtonBox* box = get_action_area()) {
    box->get_style_context()->add_class("admin-compact-buttons");
    for (Gtk::Widget* button :
         {static_cast<Gtk::Widget*>(_fetchKey), static_cast<Gtk::Widget*>(_send),
          static_cast<Gtk::Widget*>(_remove), static_cast<Gtk::Widget*>(cancel)})
      box->set_child_non_homogeneous(*button, true);
  }
  signal_response().connect([this](int response) {
    switch (response) {
      case fetchKey:
        if (_actions.fetchKey) _actions.fetchKey();
        return;
      case send:
        if (_actions.send) _actions.send();
        return;
      case remove:
        if (_actions.remove) _actions.remove();
        return;
      default:
        // Cancel, Escape and the window's close button arrive here; none of them passes the shown
        // error on to the screen.
        finish(false);
    }
  });
  show_all_children();
  // show_all_children() made every child visible; the spinner and the error stay hidden until
  // setBusy() or showError() shows them.
  _spinner.hide();
  _error.hide();
}

void MemberDetailDialog::finish(bool keepError) {
  if (_actions.closed) _actions.closed(keepError);
}

void MemberDetailDialog::packField(const char* caption, Gtk::Widget& field, Gtk::Label& label) {
  label.set_text(caption);
  label.set_xalign(0);
  label.get_style_context()->add_class("admin-small");
  label.set_mnemonic_widget(field);
  _column.pack_start(label, Gtk::PACK_SHRINK);
  _column.pack_start(field, Gtk::PACK_SHRINK);
  if (field.get_accessible()) field.get_accessible()->set_name(caption);
}

void MemberDetailDialog::setupTwoLines(Gtk::ScrolledWindow& scroll, Gtk::TextView& view,
                                       const char* name) {
  view.set_editable(false);
  view.set_cursor_visible(false);
  view.set_wrap_mode(Gtk::WRAP_CHAR);
  view.set_monospace(true);
  view.set_left_margin(4);
  view.set_right_margin(4);
  view.get_accessible()->set_name(name);
  // One "X" in the view's font gives the line height. For example, a line height of 17 px requests
  // 17 * 2 + 6 = 40 px for the scroll area.
  auto layout = view.create_pango_layout("X");
  int width = 0;
  int lineHeight = 0;
  layout->get_pixel_size(width, lineHeight);
  // Up to two lines; a longer text scrolls.
  scroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroll.set_shadow_type(Gtk::SHADOW_IN);
  scroll.set_size_request(-1, lineHeight * 2 + 6);
  scroll.add(view);
}

void MemberDetailDialog::setText(Gtk::TextView& view, const std::string& text) {
  auto buffer = view.get_buffer();
  // An unchanged text is not set again, because set_text() would drop the user's selection.
  if (buffer->get_text().raw() != text) buffer->set_text(text);
}

void MemberDetailDialog::show(const MemberDetail& detail) {
  _memberId = detail.memberId;
  _detail = detail;
  set_title(detail.heading);
  get_accessible()->set_name(detail.heading);
  _heading.set_text(detail.heading);
  if (_participantId.get_text().raw() != detail.participantId)
    _participantId.set_text(detail.participantId);
  setText(_publicKey, detail.publicKey);
  setText(_code, detail.codeText);
  // This is raised so the toggled handler leaves the new state in place.
  _showing = true;
  _delivered.set_active(detail.delivered);
  _showing = false;
  _send->set_label(detail.sendLabel);
  updateButtons();
}

void MemberDetailDialog::setBusy(bool busy) {
  // Only the switch from idle to busy clears the old error; a repeated setBusy(true) keeps it.
  if (busy && !_busy) {
    // A new action: the last one's error is past.
    _errorText.clear();
    _error.hide();
  }
  _busy = busy;
  _spinner.set_visible(busy);
  if (busy) {
    _spinner.start();
  } else {
    _spinner.stop();
  }
  updateButtons();
}

void MemberDetailDialog::showError(const std::string& message) {
  _errorText = message;
  _error.set_text(message);
  // An empty message hides the label and also clears the dialog's accessible description.
  _error.set_visible(!message.empty());
  get_accessible()->set_description(message);
}

void MemberDetailDialog::updateButtons() {
  // A button that loses its sensitivity with the focus on it would leave
  // the keyboard nowhere: the focus goes to "Abbrechen" first.
  auto* focus = get_focus();
  _fetchKey->set_sensitive(!_busy);
  _send->set_sensitive(!_busy && _detail.sendEnabled);
  _remove->set_sensitive(!_busy && _detail.deleteEnabled);
  if (focus && !focus->get_sensitive()) {
    if (auto* cancel = get_widget_for_response(Gtk::RESPONSE_CANCEL)) cancel->grab_focus();
  }
}

}  // namespace vorlix

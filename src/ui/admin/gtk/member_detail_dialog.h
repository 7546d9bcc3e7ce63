#pragma once
// The member detail dialog of the member screen: a modal dialog, 500 pixels
// wide, with the member's participant id, public key and assigned code as
// read-only fields, whether the code was delivered, and the actions
// "PubKey abrufen", "Senden"/"Erneut senden" and "Löschen". The page fills
// it from the controller on every redraw, so it shows the member as the
// store holds it after each action, and it shows the errors of the
// actions it started, where the person looks.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>
#include <gtkmm/textview.h>

#include <functional>
#include <string>

#include "ui/admin/admin_participants_controller.h"

namespace vorlix {

class MemberDetailDialog : public Gtk::Dialog {
 public:
  static constexpr int kWidth = 500;
  static constexpr const char* kParticipantId = "Mitglied-Id";
  static constexpr const char* kPublicKey = "PublicKey";
  static constexpr const char* kCode = "Teilnahmecode";
  static constexpr const char* kDelivered = "Teilnahmecode versendet:";

  struct Actions {
    std::function<void()> fetchKey;
    std::function<void()> send;
    std::function<void()> remove;
    // Closed by "Abbrechen", Escape or the window's close button, or by
    // finish(); keepError: the error shown in the dialog goes to the screen.
    std::function<void(bool keepError)> closed;
  };

  MemberDetailDialog(Gtk::Window* parent, Actions actions);

  // Shows the member; the fields keep a selection while the text is the same.
  void show(const MemberDetail& detail);
  // While an action runs the actions wait.
  void setBusy(bool busy);
  // The error of the last action, until the next one starts.
  void showError(const std::string& message);
  // Closes the dialog as its own buttons do.
  void finish(bool keepError);
  [[nodiscard]] const std::string& memberId() const { return _memberId; }
  [[nodiscard]] const std::string& errorText() const { return _errorText; }

 private:
  enum Response { fetchKey = 1, send = 2, remove = 3 };

  void packField(const char* caption, Gtk::Widget& field, Gtk::Label& label);
  void setupTwoLines(Gtk::ScrolledWindow& scroll, Gtk::TextView& view, const char* name);
  static void setText(Gtk::TextView& view, const std::string& text);
  void updateButtons();

  Actions _actions;
  MemberDetail _detail;
  std::string _memberId;
  std::string _errorText;
  bool _busy = false;
  bool _showing = false;  // the check box follows the model, not clicks

  Gtk::Box _column;
  Gtk::Label _heading;
  Gtk::Label _idCaption;
  Gtk::Entry _participantId;
  Gtk::Label _keyCaption;
  Gtk::ScrolledWindow _keyScroll;
  Gtk::TextView _publicKey;
  Gtk::Label _codeCaption;
  Gtk::ScrolledWindow _codeScroll;
  Gtk::TextView _code;
  Gtk::CheckButton _delivered;
  Gtk::Box _statusRow;
  Gtk::Spinner _spinner;
  Gtk::Label _error;
  Gtk::Button* _fetchKey = nullptr;
  Gtk::Button* _send = nullptr;
  Gtk::Button* _remove = nullptr;
};

}  // namespace vorlix

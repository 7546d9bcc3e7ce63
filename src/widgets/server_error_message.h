#pragma once
// The error of a screen's last exchange, shown at the bottom of the screen
// for 10 seconds: the message in red, selectable, and a button that copies
// the request and the message for a support request. Takes no space while
// nothing is shown. It draws the texts it is handed; which error is shown
// when is the page's business (ui/server_error_text.h).

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include <chrono>
#include <string>

#include "async/timer.h"

namespace vorlix {

class ServerErrorMessage : public Gtk::Revealer {
 public:
  static constexpr std::chrono::seconds kShowFor{10};
  static constexpr const char* kCopyLabel = "Fehlermeldung in die Zwischanablage kopieren";

  ServerErrorMessage();

  // Shows the message; the copy button puts clipboardText on the clipboard.
  void showMessage(const std::string& message, std::string clipboardText);
  // Hides the panel at once.
  void dismiss();
  // Revealed now, and with which message (for tests and accessibility).
  [[nodiscard]] bool isShowing() const { return get_reveal_child(); }
  [[nodiscard]] std::string message() const;
  // The part a screen reader announces when it appears.
  [[nodiscard]] Gtk::Widget& announced() { return _panel; }

 private:
  bool onTimeout();

  Gtk::Box _panel;
  Gtk::Label _message;
  Gtk::Button _copy;
  std::string _clipboardText;
  Timer _timer;
};

}  // namespace vorlix

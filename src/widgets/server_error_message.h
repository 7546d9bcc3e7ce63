#pragma once
// The error of a screen's last exchange, shown once at the bottom of the
// screen for 10 seconds: the message in red, selectable, and a button that
// copies the request and the message for a support request. Takes no space
// while nothing is shown. Pack it at the bottom of the page and call
// update() on every redraw.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include <chrono>
#include <string>

#include "async/timer.h"
#include "exchange/server_response.h"

namespace vorlix {

class ServerErrorMessage : public Gtk::Revealer {
 public:
  static constexpr std::chrono::seconds kShowFor{10};
  static constexpr const char* kCopyLabel = "Fehlermeldung in die Zwischanablage kopieren";

  ServerErrorMessage();

  // Takes the response's error message (so it is shown once) and shows it.
  void update(ServerResponse& response);
  // Hides the panel at once.
  void dismiss();

 private:
  bool onTimeout();

  Gtk::Box _panel;
  Gtk::Label _message;
  Gtk::Button _copy;
  std::string _clipboardText;
  Timer _timer;
};

}  // namespace vorlix

#pragma once
// The vote pop-up (VotePopupPage): drawn over the ballot on a black
// background at 70 % opacity, fading in over 200 ms. It shows the option's
// name, the abstention and the point buttons in the layout the controller
// gives; a click on the background or Escape closes it. For a screen
// reader it is a dialog named after the option.

#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <functional>

#include "ui/voting/voting_input.h"

namespace vorlix {

class VotePopup : public Gtk::EventBox {
 public:
  static constexpr int kFadeInMs = 200;

  VotePopup(std::function<void(int64_t)> onValue, std::function<void()> onClose);

  // Shows the layout (fading in when it was hidden), or hides for none.
  void show(const VotePopupLayout* layout);

 protected:
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  // While it shows, Tab goes round its buttons and never to the ballot
  // behind it.
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  bool fadeStep();

  std::function<void(int64_t)> _onValue;
  std::function<void()> _onClose;
  Gtk::EventBox _panel;  // takes the clicks that are not on the background
  Gtk::Box _column;
  Gtk::Label _title;
  Gtk::Label _heading;
  Gtk::Box _buttons;
  std::string _shownTitle;
  sigc::connection _fade;
  gint64 _fadeStart = 0;
};

}  // namespace vorlix

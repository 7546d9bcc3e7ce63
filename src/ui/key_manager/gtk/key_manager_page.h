#pragma once
// The identity-verification screen: one card that says what the verification
// waits for, with its buttons; the error panel below and the loading cover
// over the body while the keys are submitted. The login pages open in a
// window of their own.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>
#include <vector>

#include "ui/gtk/page.h"
#include "ui/key_manager/key_manager_page_controller.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"

namespace vorlix {

class KeyManagerPage : public Page {
 public:
  explicit KeyManagerPage(std::shared_ptr<KeyManagerPageController> controller);
  void redraw() override;

 private:
  // Runs after the click has been handled, so that the redraw it causes may
  // replace the button.
  void perform(KeyManagerAction action);
  void showButtons(const std::vector<KeyManagerButton>& buttons);

  PageFrame _frame;
  CardWidget _card;
  Gtk::Box _column;
  Gtk::Label _text;
  Gtk::Box _buttonColumn;
  std::vector<std::unique_ptr<ButtonSub>> _buttons;
  std::vector<std::string> _shownLabels;
};

}  // namespace vorlix

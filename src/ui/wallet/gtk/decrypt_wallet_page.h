/*
 * Declares the unlock page. The PageFrame member supplies its app bar and content box, and decrypt
 * is its only action.
 */
#pragma once
// The page that unlocks a wallet with its password.

#include <gtkmm/label.h>

#include <memory>

#include "ui/gtk/page.h"
#include "ui/wallet/decrypt_wallet_controller.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"
#include "widgets/text_field_widget.h"

namespace vorlix {

class DecryptWalletPage : public Page {
 public:
  explicit DecryptWalletPage(std::shared_ptr<DecryptWalletController> controller);
  void redraw() override;

 private:
  void decrypt();

  PageFrame _frame;
  CardWidget _card;
  Gtk::Box _column;
  Gtk::Label _text;
  TextFieldWidget _pwd;
  SubmitButton _submit;
  // Set by the first redraw, so focus moves to the password field only once.
  bool _focused = false;
};

}  // namespace vorlix

/*
 * Declares the wallet-creation page. Its widgets are plain members built in declaration order,
 * which the constructor's initializer list follows. Besides construction, redraw is its only
 * public entry.
 */
#pragma once
// The page that creates a wallet: explanation, name and password fields,
// then the confirmation.

#include <gtkmm/label.h>

#include <memory>

#include "ui/gtk/page.h"
#include "ui/wallet/create_wallet_controller.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/my_app_bar.h"
#include "widgets/scroll_body.h"
#include "widgets/text_field_widget.h"

namespace vorlix {

class CreateWalletPage : public Page {
 public:
  explicit CreateWalletPage(std::shared_ptr<CreateWalletController> controller);
  void redraw() override;

 private:
  void onChanged(TextInput CreateWalletController::*field, const TextInput& value);
  void create();
  void finish();

  MyAppBar _appBar;
  ScrollBody _scroll;
  CardWidget _introCard;
  Gtk::Label _introText;
  CardWidget _inputCard;
  Gtk::Box _inputs;
  TextFieldWidget _name;
  TextFieldWidget _pwd;
  TextFieldWidget _pwdRepeat;
  Gtk::Label _fatalError;
  ButtonMain _createButton;
  CardWidget _doneCard;
  Gtk::Box _done;
  Gtk::Label _doneText;
  ButtonMain _understood;
  // Set by the first redraw, so the name field receives focus only once.
  bool _focused = false;
};

}  // namespace vorlix

#pragma once
// The registration screen: the identity-verification card where the server
// offers one, the card for a manual registration, and after a successful
// registration only the identity-created card. The error panel sits below,
// the loading cover over the body while a submission runs.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "ui/gtk/page.h"
#include "ui/server_user_manager/server_user_manager_controller.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"
#include "widgets/text_field_widget.h"

namespace vorlix {

class ServerUserManagerPage : public Page {
 public:
  explicit ServerUserManagerPage(std::shared_ptr<ServerUserManagerController> controller);
  void redraw() override;

 private:
  void onChanged(TextInput ServerUserManagerController::*field, const TextInput& value);
  // Button and Enter in the last field: the controller decides whether it
  // may submit now.
  void submit();

  PageFrame _frame;
  CardWidget _keyManagerCard;
  Gtk::Box _keyManagerColumn;
  Gtk::Label _serverName;
  Gtk::Label _serverUrl;
  Gtk::Label _keyManagerText;
  ButtonMain _startVerification;
  CardWidget _manualCard;
  Gtk::Box _manualColumn;
  Gtk::Label _manualText;
  TextFieldWidget _participantId;
  TextFieldWidget _verificationCode;
  SubmitButton _submit;
  CardWidget _createdCard;
  Gtk::Box _createdColumn;
  Gtk::Label _createdText;
  ButtonMain _understood;
  bool _focused = false;
};

}  // namespace vorlix

/*
 * Draws the registration screen from its controller and forwards input to it. The constructor
 * builds three cards into the frame's content: identity verification, manual registration and
 * identity created. Field edits are copied into the controller through a member pointer, and the
 * controller then redraws. Redraw shows either the created card alone, or the manual card plus the
 * verification card when the server offers a key manager.
 */
#include "ui/server_user_manager/gtk/server_user_manager_page.h"

#include <atkmm/object.h>

#include "objects/voting_server.h"
#include "ui/gtk/page_registry.h"
#include "widgets/wrapped_label.h"
#include "widgets/selectable_text.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered =
    registerScreen<ServerUserManagerPage, ServerUserManagerController>();

using C = ServerUserManagerController;

// Label and hint get the same text.
TextFieldOptions field(const char* label, bool hidden) {
  TextFieldOptions options;
  options.label = label;
  options.hint = label;
  // The verification code is a secret: hidden like a password, with the eye
  // button to show it.
  options.obscure = hidden;
  return options;
}

}  // namespace

ServerUserManagerPage::ServerUserManagerPage(
    std::shared_ptr<ServerUserManagerController> controller)
    : Page(controller),
      _frame(
          *this,
          {.title = C::kTitle, .onBack = [this] { goBack(); }, .scrollKey = "server_user_manager"}),
      _keyManagerColumn(Gtk::ORIENTATION_VERTICAL, 12),
      _startVerification(C::kStartVerification, ButtonMain::Style::standard,
                         [this] {
                           // The controller is looked up at click time; without one the click does
                           // nothing.
                           if (auto* screen = controllerAs<C>())
                             screen->run(screen->onGoToServerUserManagerPage());
                         }),
      _manualColumn(Gtk::ORIENTATION_VERTICAL, 12),
      _manualText(C::kManualText),
      _participantId(field(C::kParticipantIdLabel, false)),
      _verificationCode(field(C::kVerificationCodeLabel, true)),
      _submit(C::kSubmit),
      _createdCard(IdentityCreatedCard::kTitle),
      _createdColumn(Gtk::ORIENTATION_VERTICAL, 16),
      _understood(IdentityCreatedCard::kButton, ButtonMain::Style::standard, [this] {
        if (auto* screen = controllerAs<C>()) screen->goToIndexPage();
      }) {
  auto& content = _frame.content();

  _serverName.set_xalign(0);
  Pango::AttrList large;
  // The server name is drawn at 1.6 times the font size.
  auto scale = Pango::Attribute::create_attr_scale(1.6);
  large.insert(scale);
  _serverName.set_attributes(large);
  _serverUrl.set_xalign(0);
  makeSelectableText(_serverUrl);
  wrapText(_keyManagerText);
  _startVerification.get_accessible()->set_name(C::kStartVerification);
  _keyManagerColumn.pack_start(_serverName, Gtk::PACK_SHRINK);
  _keyManagerColumn.pack_start(_serverUrl, Gtk::PACK_SHRINK);
  _keyManagerColumn.pack_start(_keyManagerText, Gtk::PACK_SHRINK);
  _keyManagerColumn.pack_start(_startVerification, Gtk::PACK_SHRINK);
  _keyManagerCard.setChild(_keyManagerColumn);
  content.pack_start(_keyManagerCard, Gtk::PACK_SHRINK);

  wrapText(_manualText);
  // Each field writes into its own TextInput member of the controller.
  _participantId.onChanged = [this](const TextInput& value) {
    onChanged(&C::participantIdController, value);
  };
  _verificationCode.onChanged = [this](const TextInput& value) {
    onChanged(&C::verificationCodeController, value);
  };
  // Enter in the id field moves focus to the code field. Enter in the code field submits under the
  // same checks as the button.
  _participantId.onSubmit = [this] { _verificationCode.focus(); };
  _verificationCode.onSubmit = [this] { submit(); };
  _submit.get_accessible()->set_name(C::kSubmit);
  _submit.set_margin_top(8);
  _manualColumn.pack_start(_manualText, Gtk::PACK_SHRINK);
  _manualColumn.pack_start(_participantId, Gtk::PACK_SHRINK);
  _manualColumn.pack_start(_verificationCode, Gtk::PACK_SHRINK);
  _manualColumn.pack_start(_submit, Gtk::PACK_SHRINK);
  _manualCard.setChild(_manualColumn);
  content.pack_start(_manualCard, Gtk::PACK_SHRINK);

  wrapText(_createdText);
  _understood.get_accessible()->set_name(IdentityCreatedCard::kButton);
  _createdColumn.pack_start(_createdText, Gtk::PACK_SHRINK);
  _createdColumn.pack_start(_understood, Gtk::PACK_SHRINK);
  _createdCard.setChild(_createdColumn);
  content.pack_start(_createdCard, Gtk::PACK_SHRINK);
  // show_all makes every child visible, so the two cards are hidden after it; redraw then sets
  // their visibility.
  show_all();
  _keyManagerCard.hide();
  _createdCard.hide();
}

void ServerUserManagerPage::onChanged(TextInput ServerUserManagerController::*field,
                                      const TextInput& value) {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  // The whole input is copied into the controller before onInputChanged redraws, so the
  // controller's state and the button follow each keystroke.
  screen->*field = value;
  screen->onInputChanged();
}

void ServerUserManagerPage::submit() {
  if (auto* screen = controllerAs<C>()) screen->run(screen->onManualRegistration());
}

void ServerUserManagerPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  showResponse(_frame, screen->response);

  // After a registration only the created card shows; the early return skips refreshing the fields
  // and the button.
  const bool registered = screen->registered;
  _createdCard.set_visible(registered);
  _manualCard.set_visible(!registered);
  auto keyManagerServer = screen->keyManagerServer();
  // The verification card needs both: no registration, and a server whose key manager is present
  // and non-empty.
  _keyManagerCard.set_visible(!registered && keyManagerServer);
  if (registered) {
    _createdText.set_text(screen->identityCreated().text);
    return;
  }
  if (keyManagerServer) {
    _serverName.set_text(keyManagerServer->name);
    _serverUrl.set_text(keyManagerServer->url);
    _keyManagerText.set_text(C::keyManagerText(*keyManagerServer));
  }
  _participantId.update(screen->participantIdController);
  _verificationCode.update(screen->verificationCodeController);
  // The button is enabled only when both fields are long enough, and it gets the busy flag while a
  // submission runs.
  _submit.update(screen->allowManualRegister(), screen->response.isBusy, [this] { submit(); });
  // Focus goes to the id field only once, on the first redraw that reaches this point.
  if (!_focused) {
    _focused = true;
    _participantId.focus();
  }
}

}  // namespace vorlix

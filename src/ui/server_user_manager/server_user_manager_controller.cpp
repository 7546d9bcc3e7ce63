/*
 * Runs the manual registration of the wallet's account on the current server and supplies the
 * screen's texts. onManualRegistration marks the response busy and submits a copy of the account
 * carrying the typed id and code. Id and encrypted id are written into the wallet's account, and
 * its keys are marked valid, only when the server answered 200 without error and the same wallet
 * still holds an account. The wallet is then saved and the home screen redrawn.
 */
#include "ui/server_user_manager/server_user_manager_controller.h"

#include <openssl/crypto.h>

#include "app/main_controller.h"
#include "objects/account.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "ui/home/index_controller.h"
#include "ui/key_manager/key_manager_page_controller.h"
#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "ServerUserManagerController";

// UTF-8 characters, not bytes: "ä" counts once.
std::size_t characterCount(const std::string& text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For example, "abcä" is 5
  // bytes and counts 4.
  std::size_t count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

void wipeText(std::optional<std::string>& text) {
  if (!text) return;
  // Overwrites the bytes in place before the reset, so the released buffer does not keep the code.
  OPENSSL_cleanse(text->data(), text->size());
  text.reset();
}

}  // namespace

IdentityCreatedCard identityCreatedWidget(const VotingServer& server) {
  return {
      "Deine Identität wurde erfolgreich überprüft, und es wurden neue Schlüssel für den "
      "Zugriff auf " +
      server.name +
      " erstellt. Du solltest Dein Schlüsselbund jetzt exportieren, um die erzeugten "
      "Schlüssel zu sichern. Falls Du weitere Geräte im Einsatz hast, empfiehlt es sich, "
      "das exportierte Schlüsselbund auf diese zu übertragen"};
}

std::shared_ptr<ServerUserManagerController> ServerUserManagerController::create() {
  auto controller = std::make_shared<ServerUserManagerController>();
  controller->mainController = MainController::to();
  return controller;
}

void ServerUserManagerController::onFirstFrame() { initController(); }

void ServerUserManagerController::initController() {
  Log::d(kTag, "initController");
  participantIdController.wipe();
  verificationCodeController.wipe();
  updateMe();
}

void ServerUserManagerController::onInputChanged() { updateMe(); }

bool ServerUserManagerController::allowManualRegister() const {
  // Example: id "abcd" with code "12" gives false, since the code has only 2 characters.
  return characterCount(participantIdController.text) >= kMinInputLength &&
         characterCount(verificationCodeController.text) >= kMinInputLength;
}

Task<void> ServerUserManagerController::onManualRegistration() {
  // One submission at a time; Enter and the button come through here.
  if (response.isBusy || registered || !allowManualRegister()) co_return;
  Log::d(kTag, "onManualSubmit()");
  response = ServerResponse();
  response.isBusy = true;
  updateMe();

  std::shared_ptr<Wallet> wallet = mainController ? mainController->wallet : nullptr;
  std::shared_ptr<VotingServer> server = mainController ? mainController->server : nullptr;
  // A missing server is reported first; otherwise a missing wallet or account reports the closed
  // wallet.
  if (!wallet || !wallet->account || !server) {
    response.isBusy = false;
    response.setErrorMessage(!server ? "Kein Server gewählt." : "Kein Schlüsselbund geöffnet.");
    updateMe();
    co_return;
  }
  // The submission is made by a copy of the account: the wallet's account
  // changes only once the server accepted, and the credential never reaches
  // the wallet.
  Account candidate = *wallet->account;
  // A changed id drops the encrypted id, which belongs to the old id; an unchanged id keeps it.
  if (candidate.userId != participantIdController.text) candidate.userIdEnc.reset();
  candidate.userId = participantIdController.text;
  candidate.credential = verificationCodeController.text;
  ServerResponse answer = co_await candidate.submitIdToServer(*server);
  // The credential is wiped from the copy as soon as the answer arrives, whatever it says.
  wipeText(candidate.credential);
  answer.isBusy = false;
  response = std::move(answer);

  // A 200 that still carries an error counts as refused.
  const bool accepted = response.statusCode == 200 && !response.hasError();
  if (!accepted) {
    // A refusal without a message of its own gets a generic one, so the panel always shows
    // something.
    if (!response.hasError()) response.setErrorMessage("Die Registrierung wurde abgelehnt.");
    updateMe();
    co_return;
  }
  // The wallet may have been swapped, or its account removed, during the await; the accepted id is
  // then written nowhere.
  if (mainController->wallet != wallet || !wallet->account) {
    response.setErrorMessage("Der Schlüsselbund wurde gesperrt.");
    updateMe();
    co_return;
  }
  Account& account = *wallet->account;
  account.userId = candidate.userId;
  account.userIdEnc = candidate.userIdEnc;
  account.pubKeysOnServerValid = true;
  // Only the code is wiped; the id stays in its field.
  verificationCodeController.wipe();
  registered = true;
  // The account change stays in memory even when saving fails. The failure is logged and, while
  // the screen is shown, displayed for six seconds.
  StoreResult saved = mainController->onWalletChanged(true);
  if (!saved) {
    Log::e(kTag, "onManualRegistration: saving the wallet failed: " + saved.error);
    if (Window* shown = window())
      shown->showMessage(std::string(MainController::kSaveFailed) + "\n" + saved.error,
                         std::chrono::milliseconds(6000));
  }
  // The home screen, while one is registered, redraws with the new account state.
  if (auto home = IndexController::to()) home->updateMe();
  updateMe();
}

std::shared_ptr<VotingServer> ServerUserManagerController::keyManagerServer() const {
  auto server = mainController ? mainController->server : nullptr;
  // A key manager that is absent or empty means the server offers no verification.
  if (!server || !server->keyManager || server->keyManager->empty()) return nullptr;
  return server;
}

std::string ServerUserManagerController::keyManagerText(const VotingServer& server) {
  return "In Deinem aktuellen Schlüsselbund ist keine Teilnehmerkennung für den Server " +
         server.name +
         " vorhanden. Um eine solche zu erstellen, mußt Du zunächst die Identitätsprüfung "
         "durchlaufen, die der Server bereitstellt. Solltest Du bereits auf einem anderen Gerät "
         "eine Teilnehmerkennung für diesen Server erstellt haben, empfiehlt es sich, diesen "
         "Vorgang abzubrechen und das Schlüsselbund von dem anderen Gerät auf dieses zu "
         "übertragen.\n\nDer Server \"" +
         server.name + "\" stellt einen automatisierten Verifizierungsprozess bereit.";
}

std::string ServerUserManagerController::serverName() const {
  auto server = mainController ? mainController->server : nullptr;
  return server ? server->name : std::string();
}

IdentityCreatedCard ServerUserManagerController::identityCreated() const {
  VotingServer none;
  auto server = mainController ? mainController->server : nullptr;
  return identityCreatedWidget(server ? *server : none);
}

Task<void> ServerUserManagerController::onGoToServerUserManagerPage() {
  // Redraws once the key manager screen above closes, or at once when it could not be opened.
  co_await openAbove(KeyManagerPageController::create());
  updateMe();
}

void ServerUserManagerController::goToIndexPage() {
  if (auto home = IndexController::to()) home->updateMe();
  if (Window* shown = window()) shown->backToHome();
}

}  // namespace vorlix

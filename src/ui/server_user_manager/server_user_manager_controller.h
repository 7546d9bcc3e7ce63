#pragma once
// The registration screen: registers the wallet's own account on the current
// server, by hand with a participant id and a verification code, or through
// the server's identity verification where it offers one. After a manual
// registration the screen shows the identity-created card.

#include <functional>
#include <memory>
#include <string>

#include "async/task.h"
#include "exchange/server_response.h"
#include "ui/screen_controller.h"
#include "utils/text_input.h"

namespace vorlix {

class MainController;
class VotingServer;

// The card shown once an identity was registered.
struct IdentityCreatedCard {
  static constexpr const char* kTitle = "Identität erstellt";
  static constexpr const char* kButton = "OK, verstanden";
  std::string text;
};

// The identity-created card for the server; its button goes home.
[[nodiscard]] IdentityCreatedCard identityCreatedWidget(const VotingServer& server);

class ServerUserManagerController : public Screen<ServerUserManagerController> {
 public:
  static constexpr const char* kTitle = "Registrierung";
  static constexpr const char* kManualText =
      "Wenn Du bereits verifiziert wurdest, kannst Du hier die Daten eintragen:";
  static constexpr const char* kParticipantIdLabel = "Teilnehmerkennung";
  static constexpr const char* kVerificationCodeLabel = "Verifizierungscode";
  static constexpr const char* kSubmit = "weiter";
  static constexpr const char* kStartVerification = "Identitätsprüfung starten";
  static constexpr std::size_t kMinInputLength = 4;

  std::shared_ptr<MainController> mainController;
  // The last key submission: busy flag and error message of the screen.
  ServerResponse response;
  TextInput participantIdController;
  TextInput verificationCodeController;
  // The manual registration succeeded: the identity-created card is shown.
  bool registered = false;

  // A fresh controller on MainController::to().
  static std::shared_ptr<ServerUserManagerController> create();

  void onFirstFrame() override;
  bool onWillPop() override { return true; }

  // Logs and empties both fields.
  void initController();
  // Every change of a field redraws (the button's state follows).
  void onInputChanged();
  // Both fields hold at least four characters.
  [[nodiscard]] bool allowManualRegister() const;
  // Submits the wallet's keys under the typed participant id with the typed
  // verification code. Does nothing while a submission runs or the fields
  // are too short. A refused submission leaves the account as it was.
  Task<void> onManualRegistration();

  // The current server, when it offers an identity verification.
  [[nodiscard]] std::shared_ptr<VotingServer> keyManagerServer() const;
  // The text of the identity-verification card for that server.
  [[nodiscard]] static std::string keyManagerText(const VotingServer& server);
  // The current server's name ("" without one).
  [[nodiscard]] std::string serverName() const;
  // The identity-created card for the current server.
  [[nodiscard]] IdentityCreatedCard identityCreated() const;
  // "Identitätsprüfung starten".
  Task<void> onGoToServerUserManagerPage();
  // "OK, verstanden": a fresh home screen.
  void goToIndexPage();

 protected:
  void wipeInput() override {
    participantIdController.wipe();
    verificationCodeController.wipe();
  }
};

}  // namespace vorlix

#pragma once
// The identity verification through the current server's key manager: polls
// the key manager's status service, opens its login pages in a login window,
// and registers the wallet's keys with the participant id and one-time
// credential it hands out.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "async/timer.h"
#include "exchange/server_response.h"
#include "objects/key_data.h"
#include "ui/key_manager/login_window.h"
#include "ui/screen_controller.h"

namespace vorlix {

class Account;
class MainController;
class Wallet;

enum class KeyManagerAction {
  goToIndexPage,
  startRegistration,
  requestApiStatus,
  goToRedirect,
  logout,
  registerParticipant,
  renewal,
  openWindow,
  userAbort,
};

struct KeyManagerButton {
  std::string label;
  KeyManagerAction action;
};

// What the info box shows.
struct KeyManagerCard {
  enum class Kind { none, finished, registering, openWindow, error, canceled, verifying };
  Kind kind = Kind::none;
  std::string title;
  std::string text;
  std::vector<KeyManagerButton> buttons;
};

class KeyManagerPageController : public Screen<KeyManagerPageController> {
 public:
  static constexpr const char* kTitle = "Verifizierung der Identität";
  static constexpr std::chrono::milliseconds kPollDelay{1000};
  static constexpr std::chrono::milliseconds kRequestTimeout{10'000};
  static constexpr const char* kWindowUnavailable =
      "Das Anmeldefenster konnte nicht geöffnet werden.";
  static constexpr const char* kNoRegisterAddress =
      "Die Identitätsprüfung nennt keine Adresse für die Registrierung.";
  static constexpr const char* kNoRenewalAddress =
      "Die Identitätsprüfung nennt keine Adresse für die Erneuerung.";
  static constexpr const char* kNoLogoutAddress =
      "Die Identitätsprüfung nennt keine Adresse für die Abmeldung.";

  std::shared_ptr<MainController> mainController;
  ServerResponse response;
  std::optional<KeyData> keyData;
  RegStatus regStatus = RegStatus::none;
  bool keyServerRequest = false;
  bool webTabIsOpen = false;
  bool showWebView = false;
  bool _isKeyCloakRedirect = true;
  std::optional<std::string> redirect;
  std::optional<std::string> urlStatus;
  std::string pendingWindowUrl;

  static constexpr bool useExternalWebView = true;

  static std::shared_ptr<KeyManagerPageController> create();

  void onFirstFrame() override;
  bool onWillPop() override;

  [[nodiscard]] bool waitingForOpenWindowClick() const;
  void setWaitingForOpenWindowClick(bool value);

  [[nodiscard]] KeyManagerCard infoBox() const;
  // Runs a button of the info box.
  void perform(KeyManagerAction action);

  void startRegistration();
  Task<void> requestApiStatus(std::optional<std::string> url = std::nullopt);
  void onRegister();
  void onRenewal();
  Task<void> onLogout();
  void externalWebGoTo(const std::string& url);
  void onOpenBrowserWindow();
  void onWindowCosed();
  void onUserAbort();
  void onCancel();
  void closeBrowserWindow();
  void goToIndexPage();
  // The login window could not show a page.
  void onLoadFailed(const std::string& error);

  [[nodiscard]] bool loginWindowOpen() const { return _loginWindow != nullptr; }
  [[nodiscard]] bool pollPending() const { return _pollTimer.isPending(); }

 protected:
  void wipeInput() override;

 private:
  void _restoreDefaultsAfterCancel();
  [[nodiscard]] std::optional<std::string> keyManagerUrl() const;
  Task<std::string> _loadDataFromKeyServer(std::string url);
  // False when the answer could not be read (regStatus is error then).
  bool _parseJson(const std::string& text);
  void _onOpenBrowserWindow(const std::string& url);
  // No window could show the address: the error card offers it again ("Go").
  void _onWindowUnavailable(const std::string& url, const std::string& error);
  // The key manager gave no address for the next step.
  void _missingAddress(const char* message);
  void _schedulePoll(std::string address);
  // The next status request: the status address while the login runs on the
  // other host or nothing is known yet, the register address after that.
  void _pollAgain();
  // Turns a verification that waits for nothing into the error card.
  void _stopIfStalled();
  Task<void> _registerParticipant();
  // Takes an accepted registration into the wallet's account and saves it.
  void _keepRegistration(Wallet& wallet, const Account& registered);

  // Counts the starts; an answer of an earlier one is dropped.
  std::uint64_t _session = 0;
  bool _waitingForOpenWindowClick = false;
  std::unique_ptr<LoginWindow> _loginWindow;
  Timer _pollTimer;
};

}  // namespace vorlix

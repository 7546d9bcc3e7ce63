/*
 * Drives the identity verification against the server's key manager. requestApiStatus fetches an
 * answer, and _parseJson keeps its redirect, status address and key data. Depending on that answer
 * the code opens a login window, polls again, starts register or renewal, or submits the received
 * credential through _registerParticipant. regStatus is the state that infoBox turns into the
 * card, and startRegistration bumps _session so that answers of an earlier run are dropped. The
 * wallet's account changes only after the server accepted the keys.
 */
#include "ui/key_manager/key_manager_page_controller.h"

#include <openssl/crypto.h>

#include "app/main_controller.h"
#include "exchange/soup_exchange.h"
#include "objects/account.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "ui/home/index_controller.h"
#include "ui/server_user_manager/server_user_manager_controller.h"
#include "ui/window.h"
#include "utils/log.h"
#include "utils/loopback_guard.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "KeyManagerPageController";
// Returned as the body text for a failed request or a status outside 2xx.
constexpr const char* kUnreadable = "error";

std::string state(RegStatus status) { return std::string(regStatusName(status)); }

}  // namespace

std::shared_ptr<KeyManagerPageController> KeyManagerPageController::create() {
  auto controller = std::make_shared<KeyManagerPageController>();
  controller->mainController = MainController::to();
  return controller;
}

void KeyManagerPageController::onFirstFrame() { startRegistration(); }

// Leaving a finished verification goes home through goToIndexPage and vetoes the plain pop. Any
// other state marks the run aborted, so a request still in flight ignores its answer, and the poll
// and the window are stopped.
bool KeyManagerPageController::onWillPop() {
  if (regStatus == RegStatus::finish) {
    goToIndexPage();
    return false;
  }
  regStatus = RegStatus::aborted;
  _pollTimer.stop();
  closeBrowserWindow();
  return true;
}

void KeyManagerPageController::wipeInput() {
  if (keyData) keyData->wipeCredential();
}

bool KeyManagerPageController::waitingForOpenWindowClick() const {
  Log::d(kTag, "get waitingForOpenWindowClick: " +
                   std::string(_waitingForOpenWindowClick ? "true" : "false"));
  // Only offered while there is an address to open.
  return _waitingForOpenWindowClick && !pendingWindowUrl.empty();
}

void KeyManagerPageController::setWaitingForOpenWindowClick(bool value) {
  Log::d(kTag, "set waitingForOpenWindowClick(" + std::string(value ? "true" : "false") + ")");
  _waitingForOpenWindowClick = value;
}

// Picks the card by precedence: nothing while the page is shown and no click is awaited, then
// finished, registering, the open-window prompt, error, canceled, and verifying for every other
// state. For example, regStatus error with an awaited click and useExternalWebView shows the
// open-window card, not the error card.
KeyManagerCard KeyManagerPageController::infoBox() const {
  using A = KeyManagerAction;
  using K = KeyManagerCard::Kind;
  const bool waiting = waitingForOpenWindowClick();
  if (showWebView && !waiting) return {};
  if (regStatus == RegStatus::finish) {
    VotingServer none;
    auto server = mainController ? mainController->server : nullptr;
    auto card = identityCreatedWidget(server ? *server : none);
    return {K::finished,
            IdentityCreatedCard::kTitle,
            card.text,
            {{IdentityCreatedCard::kButton, A::goToIndexPage}}};
  }
  if (regStatus == RegStatus::registerKeys)
    return {
        K::registering, "Identitätsprüfung wird abgeschlossen", "", {{"Abbrechen", A::userAbort}}};
  if (waiting && useExternalWebView)
    return {K::openWindow,
            "Für die Identitätsprüfung muss ein neues Fenster geöffnet werden. Sollte dies nicht "
            "automatisch geschehen, klicke bitte auf „Fenster öffnen“.",
            "",
            {{"Fenster öffnen", A::openWindow}}};
  if (regStatus == RegStatus::error) {
    KeyManagerCard card{K::error,
                        "Identitätsprüfung Deiner Zugangsdaten",
                        "Der Vorgang konnte nicht automatisch abgeschlossen werden. Bitte "
                        "versuche es manuell",
                        {{"Zurück", A::goToIndexPage},
                         {"Verifizierung erneut starten", A::startRegistration},
                         {"Check Status", A::requestApiStatus}}};
    // "Go" appears only while a redirect is kept, for example after _onWindowUnavailable stored
    // the address it could not open.
    if (redirect) card.buttons.push_back({"Go", A::goToRedirect});
    // Only steps the key manager gave an address for.
    if (keyData) {
      if (keyData->urlLogout) card.buttons.push_back({"Logout", A::logout});
      if (keyData->urlRegister) card.buttons.push_back({"Register", A::registerParticipant});
      if (keyData->urlRenewal) card.buttons.push_back({"Renewal", A::renewal});
    }
    return card;
  }
  if (regStatus == RegStatus::canceled)
    return {K::canceled,
            "Verifizierung abgebrochen",
            "Die Verifizierung wurde abgebrochen",
            {{"Zurück", A::goToIndexPage}, {"Verifizierung erneut starten", A::startRegistration}}};
  return {K::verifying,
          "Verifizierung Deiner Zugangsdaten",
          "",
          {{"Verifizierungsvorgang abbrechen", A::userAbort}}};
}

void KeyManagerPageController::perform(KeyManagerAction action) {
  switch (action) {
    case KeyManagerAction::goToIndexPage:
      goToIndexPage();
      return;
    case KeyManagerAction::startRegistration:
      startRegistration();
      return;
    case KeyManagerAction::requestApiStatus:
      run(requestApiStatus());
      return;
    case KeyManagerAction::goToRedirect:
      if (redirect) externalWebGoTo(*redirect);
      return;
    case KeyManagerAction::logout:
      run(onLogout());
      return;
    case KeyManagerAction::registerParticipant:
      onRegister();
      return;
    case KeyManagerAction::renewal:
      onRenewal();
      return;
    case KeyManagerAction::openWindow:
      onOpenBrowserWindow();
      return;
    case KeyManagerAction::userAbort:
      onUserAbort();
      return;
  }
}

// Every start first resets the run, which bumps _session and so orphans any request of the
// previous run, and then asks the key manager.
void KeyManagerPageController::startRegistration() {
  Log::d(kTag, "startRegistration()");
  _restoreDefaultsAfterCancel();
  // The flag is set, but waitingForOpenWindowClick stays false until externalWebGoTo supplies an
  // address.
  setWaitingForOpenWindowClick(true);
  regStatus = RegStatus::startLogin;
  updateMe();
  run(requestApiStatus());
}

void KeyManagerPageController::_restoreDefaultsAfterCancel() {
  // Incrementing the session first makes any pending requestApiStatus, onLogout or
  // _registerParticipant of the old run see a mismatch after its await.
  ++_session;
  _pollTimer.stop();
  response = ServerResponse();
  if (keyData) keyData->wipeCredential();
  keyData.reset();
  keyServerRequest = false;
  showWebView = false;
  setWaitingForOpenWindowClick(false);
  _isKeyCloakRedirect = true;
  redirect.reset();
  urlStatus.reset();
  pendingWindowUrl.clear();
}

// An empty key-manager string counts as none, so requestApiStatus reports an error instead of
// requesting an empty address.
std::optional<std::string> KeyManagerPageController::keyManagerUrl() const {
  auto server = mainController ? mainController->server : nullptr;
  if (!server || !server->keyManager || server->keyManager->empty()) return std::nullopt;
  return server->keyManager;
}

Task<void> KeyManagerPageController::requestApiStatus(std::optional<std::string> url) {
  Log::d(kTag, "");
  Log::d(kTag, "");
  Log::d(kTag,
         "requestApiStatus(url: " + url.value_or("null") + "): regStatus: " + state(regStatus));
  // A call does nothing once the run is finished, canceled or aborted, or while another key-server
  // request runs, so a second request cannot start on top of a running one.
  if (regStatus == RegStatus::finish || regStatus == RegStatus::canceled ||
      regStatus == RegStatus::aborted || keyServerRequest) {
    Log::d(kTag, "requestApiStatus: returns at once");
    co_return;
  }
  // An explicit address wins, then the status address the key manager last named, then the
  // server's key-manager address. For example, onRegister passes urlRegister, and the poll passes
  // urlStatus when one is known.
  std::optional<std::string> address = url ? url : urlStatus ? urlStatus : keyManagerUrl();
  if (!address) {
    Log::w(kTag, "requestApiStatus: the server names no key manager");
    regStatus = RegStatus::error;
    updateMe();
    co_return;
  }
  Log::d(kTag, "requestApiStatus: _url: " + *address);
  updateMe();

  // A restart while the request runs begins a new session; the answer of
  // the old one belongs to nobody then.
  const std::uint64_t session = _session;
  // Set before the await. On a dropped answer it stays true, because the restart has already
  // cleared it for the new session.
  keyServerRequest = true;
  std::string text = co_await _loadDataFromKeyServer(*address);
  if (session != _session) {
    Log::d(kTag, "requestApiStatus: the answer of an earlier session is dropped");
    OPENSSL_cleanse(text.data(), text.size());
    co_return;
  }
  keyServerRequest = false;
  // A cancel or abort during the request discards the answer.
  if (regStatus == RegStatus::canceled || regStatus == RegStatus::aborted) {
    OPENSSL_cleanse(text.data(), text.size());
    co_return;
  }
  // The text is wiped right after parsing, whether or not it parsed, since it may carry the
  // credential.
  const bool read = _parseJson(text);
  OPENSSL_cleanse(text.data(), text.size());
  if (!read) co_return;

  const bool hasCredential = keyData && keyData->credential;
  // Without a redirect, or once a credential has arrived, the answer is handled here. Without a
  // credential the participant is registered or renewed by status; with one, the window closes and
  // the keys are submitted.
  if (!redirect || hasCredential) {
    showWebView = false;
    updateMe();
    if (keyData) {
      Log::d(kTag, "requestApiStatus; participantId: " + keyData->participantId);
      Log::d(kTag,
             "requestApiStatus; participantStatus: " + keyData->participantStatus.value_or("null"));
      // An unregistered participant registers; any other status, an absent one included, renews.
      if (!hasCredential) {
        if (keyData->participantStatus == KeyData::kUnregistered) {
          onRegister();
        } else {
          onRenewal();
        }
      }
      // A window opened for a redirect to another host than the key manager, or with no
      // key-manager address, is closed as soon as an answer without a redirect arrives.
      if (webTabIsOpen && _isKeyCloakRedirect) {
        Log::d(kTag,
               "requestApiStatus; webTabIsOpen && _isKeyCloakRedirect => closeBrowserWindow()");
        closeBrowserWindow();
      } else if (webTabIsOpen && hasCredential) {
        // The confirmation page stays open until the credential arrives.
        Log::d(kTag, "requestApiStatus; credential received => closeBrowserWindow()");
        closeBrowserWindow();
      }
      // Whichever host the window showed: a credential is registered at once.
      // keyServerRequest stays as the register or renewal request set it.
      if (hasCredential) {
        co_await _registerParticipant();
        co_return;
      }
    } else {
      // No key data and no redirect: the run goes back to its start, and _stopIfStalled below
      // turns that into an error unless something is still pending.
      Log::d(kTag, "requestApiStatus; keyData == null => set regStatus = RegStatus.startLogin");
      regStatus = RegStatus::startLogin;
      updateMe();
    }
  } else {
    Log::d(kTag, "requestApiStatus; redirect != null");
    // While the window is open its page goes on; the poll below keeps
    // asking until the person is done there.
    if (!webTabIsOpen) {
      showWebView = true;
      auto km = keyManagerUrl();
      // A redirect to the key manager's own host clears the flag, so _pollAgain then calls
      // onRegister instead of asking the status address, once key data exists.
      _isKeyCloakRedirect = !km || hostOf(*redirect) != hostOf(*km);
      updateMe();
      externalWebGoTo(*redirect);
      redirect.reset();
    }
  }

  // The poll repeats only while the window is open and no credential is held.
  if (webTabIsOpen && !(keyData && keyData->credential)) {
    Log::d(kTag, "requestApiStatus; webTabIsOpen => DELAYED requestApiStatus");
    _schedulePoll(*address);
  }
  _stopIfStalled();
}

// Declares an error when the run sits in startLogin with nothing in flight: no request, no window,
// no pending poll and no open-window prompt with an address.
void KeyManagerPageController::_stopIfStalled() {
  if (regStatus != RegStatus::startLogin || keyServerRequest || webTabIsOpen ||
      _pollTimer.isPending() || waitingForOpenWindowClick())
    return;
  // Nothing is asked, shown or awaited any more: the person goes on by hand.
  Log::w(kTag, "requestApiStatus; nothing more will come => regStatus = RegStatus.error");
  regStatus = RegStatus::error;
  updateMe();
}

void KeyManagerPageController::_schedulePoll(std::string address) {
  // The callback checks the weak pointer before it uses this, so a timer that fires after the
  // controller is gone does nothing.
  std::weak_ptr<ScreenController> weak = weak_from_this();
  _pollTimer.start(kPollDelay, [this, weak, address] {
    if (weak.expired()) return;
    Log::d(kTag, "delayed run: urlStatus: " + urlStatus.value_or("null") + ", _url: " + address);
    _pollAgain();
  });
}

void KeyManagerPageController::_pollAgain() {
  if (regStatus == RegStatus::canceled || regStatus == RegStatus::aborted) return;
  if (_isKeyCloakRedirect || !keyData) {
    run(requestApiStatus(urlStatus ? urlStatus : keyManagerUrl()));
  } else {
    onRegister();
  }
}

// A transport failure or a status outside 200–299 yields kUnreadable, with the body wiped first. A
// 2xx answer without a body yields an empty string.
Task<std::string> KeyManagerPageController::_loadDataFromKeyServer(std::string url) {
  Log::d(kTag, "_loadDataFromKeyServer; url: " + url);
  HttpRequest request;
  request.url = url;
  request.timeout = kRequestTimeout;
  HttpResult result = co_await httpExchange(std::move(request));
  Log::d(kTag, "_loadDataFromKeyServer; answer arrived");
  if (!result.ok() || !result.statusCode || *result.statusCode < 200 || *result.statusCode > 299) {
    Log::w(kTag, "_loadDataFromKeyServer; error: " +
                     (result.ok() ? result.reason.value_or("") : result.error));
    if (result.body) OPENSSL_cleanse(result.body->data(), result.body->size());
    co_return kUnreadable;
  }
  co_return result.body.value_or("");
}

// Takes the key manager's answer into the controller's fields. A parse failure, or a credential
// with no key data either in the answer's profile or already held, sets the error state and
// returns false.
bool KeyManagerPageController::_parseJson(const std::string& text) {
  auto answer = readKeyManagerAnswer(text);
  // A credential with no key data to go with it is for nobody.
  if (answer && answer->credential && !(answer->hasProfile ? answer->keyData : keyData)) {
    answer->wipeCredential();
    answer.reset();
  }
  if (!answer) {
    Log::w(kTag, "_parseJson; parse error");
    regStatus = RegStatus::error;
    updateMe();
    return false;
  }
  redirect = answer->redirect;
  // A missing urlStatus keeps the last one, while redirect is replaced every time, so an answer
  // without a redirect clears it.
  if (answer->urlStatus) urlStatus = answer->urlStatus;
  if (answer->hasProfile) {
    // A new profile replaces the key data, and the old credential is wiped before it is dropped.
    if (keyData) keyData->wipeCredential();
    keyData = answer->keyData;
  }
  // keyData exists here: the check above ensured that either the profile brought key data or some
  // was already held.
  if (answer->credential) keyData->credential = answer->credential;
  // The answer's own copies are wiped, leaving the credential only in keyData.
  answer->wipeCredential();
  if (answer->keyData) answer->keyData->wipeCredential();
  Log::d(kTag, "_parseJson; redirect:" + redirect.value_or("null"));
  Log::d(kTag, "_parseJson; urlStatus:" + urlStatus.value_or("null"));
  return true;
}

// Asks the key manager's register address. A missing address ends the run in error through
// _missingAddress.
void KeyManagerPageController::onRegister() {
  Log::d(kTag, "onRegister");
  if (!keyData || !keyData->urlRegister) {
    _missingAddress(kNoRegisterAddress);
    return;
  }
  run(requestApiStatus(keyData->urlRegister));
}

void KeyManagerPageController::onRenewal() {
  Log::d(kTag, "onRenewal");
  if (!keyData || !keyData->urlRenewal) {
    _missingAddress(kNoRenewalAddress);
    return;
  }
  run(requestApiStatus(keyData->urlRenewal));
}

// Runs the logout request and, unless a restart came in between, drops the key data together with
// its credential.
Task<void> KeyManagerPageController::onLogout() {
  if (!keyData || !keyData->urlLogout) {
    _missingAddress(kNoLogoutAddress);
    co_return;
  }
  const std::uint64_t session = _session;
  co_await requestApiStatus(keyData->urlLogout);
  if (session != _session) co_return;
  if (keyData) keyData->wipeCredential();
  keyData.reset();
  updateMe();
}

void KeyManagerPageController::_missingAddress(const char* message) {
  Log::w(kTag, "the key manager names no address for this step");
  // Nothing can come without the address: the poll stops, the person goes
  // on by hand.
  closeBrowserWindow();
  setWaitingForOpenWindowClick(false);
  regStatus = RegStatus::error;
  response.setErrorMessage(message);
  updateMe();
}

// Nothing opens here: the address waits for onOpenBrowserWindow, which the open-window card's
// button calls.
void KeyManagerPageController::externalWebGoTo(const std::string& url) {
  pendingWindowUrl = url;
  setWaitingForOpenWindowClick(true);
  updateMe();
}

void KeyManagerPageController::onOpenBrowserWindow() {
  if (pendingWindowUrl.empty()) return;
  setWaitingForOpenWindowClick(false);
  webTabIsOpen = true;
  // Opened from the error card ("Go"): the verification goes on.
  if (regStatus == RegStatus::error) regStatus = RegStatus::startLogin;
  updateMe();
  // The address is moved out and cleared before opening, so the open-window prompt is gone even if
  // opening fails.
  std::string url = std::move(pendingWindowUrl);
  pendingWindowUrl.clear();
  _onOpenBrowserWindow(url);
  updateMe();
}

void KeyManagerPageController::_onOpenBrowserWindow(const std::string& url) {
  Log::d(kTag, "_onOpenBrowserWindow(url: " + url + ")");
  Log::d(kTag, "_onOpenDesktopWindow()");
  // An address that loopback::allowsUrl rejects never reaches the window. The failure is only
  // reported, and regStatus is left as it is.
  if (!loopback::allowsUrl(url, "login window")) {
    onLoadFailed("Das Anmeldefenster konnte nicht geöffnet werden.");
    return;
  }
  // One login window is created and reused. Its callbacks check the weak pointer, since the window
  // may report after the controller is gone.
  if (!_loginWindow) {
    _loginWindow = LoginWindow::create();
    if (!_loginWindow) {
      _onWindowUnavailable(url, "");
      return;
    }
    std::weak_ptr<ScreenController> weak = weak_from_this();
    _loginWindow->onClosed = [this, weak] {
      if (!weak.expired()) onWindowCosed();
    };
    _loginWindow->onLoadFailed = [this, weak](const std::string& error) {
      if (!weak.expired()) onLoadFailed(error);
    };
  }
  std::string error;
  if (!_loginWindow->load(url, &error)) {
    _onWindowUnavailable(url, error);
    return;
  }
  std::weak_ptr<ScreenController> weak = weak_from_this();
  // Starts the status poll once the page is loading. The poll asks the default address chain, not
  // url.
  _pollTimer.start(kPollDelay, [this, weak] {
    if (!weak.expired()) run(requestApiStatus());
  });
}

void KeyManagerPageController::_onWindowUnavailable(const std::string& url,
                                                    const std::string& error) {
  Log::w(kTag, "the login window could not be opened: " + error);
  closeBrowserWindow();
  // "Go" on the error card offers the page again.
  redirect = url;
  regStatus = RegStatus::error;
  response.setErrorMessage(error.empty() ? std::string(kWindowUnavailable)
                                         : std::string(kWindowUnavailable) + " " + error);
  updateMe();
}

void KeyManagerPageController::onLoadFailed(const std::string& error) {
  Log::w(kTag, "the login page could not be loaded: " + error);
  response.setErrorMessage("Die Anmeldeseite konnte nicht geladen werden: " + error);
  updateMe();
}

void KeyManagerPageController::onWindowCosed() {
  Log::d(kTag, "---------onWindowCosed(); regStatus:" + state(regStatus));
  // Only a close while the page was in use cancels the run.
  if (webTabIsOpen) onCancel();
}

void KeyManagerPageController::onUserAbort() {
  Log::d(kTag, "---------onUserAbort(); regStatus:" + state(regStatus));
  // Set before onCancel, so even a complete participant ends canceled here, and the follow-up poll
  // in onCancel returns at once.
  regStatus = RegStatus::canceled;
  onCancel();
}

void KeyManagerPageController::onCancel() {
  // A complete participant keeps its state; every other cancel marks the run canceled.
  const bool complete = keyData && keyData->participantStatus == KeyData::kComplete;
  if (complete) {
    Log::d(kTag, "---------onCancel() STATUS_COMPLETE, regStatus:" + state(regStatus));
  } else {
    Log::d(kTag, "---------onCancel(); regStatus:" + state(regStatus));
    regStatus = RegStatus::canceled;
  }
  closeBrowserWindow();
  setWaitingForOpenWindowClick(false);
  updateMe();
  // A known participant may be done on the page: one more look brings the
  // credential, or offers the window again.
  if (complete) _pollAgain();
}

void KeyManagerPageController::closeBrowserWindow() {
  Log::d(kTag, "closeBrowserWindow");
  webTabIsOpen = false;
  // The delayed poll runs only while the window is open.
  _pollTimer.stop();
  // No page is shown any more; the info box must not stay empty.
  showWebView = false;
  // The pointer is moved out and the callbacks cleared before close, so closing the window does
  // not call onWindowCosed back.
  if (auto window = std::move(_loginWindow)) {
    window->onClosed = nullptr;
    window->onLoadFailed = nullptr;
    window->close();
  }
}

void KeyManagerPageController::goToIndexPage() {
  if (auto home = IndexController::to()) home->updateMe();
  if (Window* shown = window()) shown->backToHome();
}

Task<void> KeyManagerPageController::_registerParticipant() {
  Log::d(kTag, "_registerParticipant");
  if (regStatus == RegStatus::registerKeys || regStatus == RegStatus::finish) {
    Log::d(kTag, "_registerParticipant -> regStatus: " + state(regStatus) + " -> ignore & return");
    updateMe();
    co_return;
  }
  regStatus = RegStatus::registerKeys;
  response = ServerResponse();
  response.isBusy = true;
  updateMe();

  std::shared_ptr<Wallet> wallet = mainController ? mainController->wallet : nullptr;
  std::shared_ptr<VotingServer> server = mainController ? mainController->server : nullptr;
  // Any missing piece ends in error. The message names the server when the server is what is
  // absent, and the keychain otherwise.
  if (!wallet || !wallet->account || !server || !keyData || !keyData->credential) {
    if (keyData) keyData->wipeCredential();
    response.isBusy = false;
    response.setErrorMessage(!server ? "Kein Server gewählt." : "Kein Schlüsselbund geöffnet.");
    regStatus = RegStatus::error;
    updateMe();
    co_return;
  }
  // A copy submits: the wallet's account changes only once the server
  // accepted, and the credential never reaches the wallet.
  Account candidate = *wallet->account;
  // A different participant id invalidates the encrypted id held for the old one.
  if (candidate.userId != keyData->participantId) candidate.userIdEnc.reset();
  candidate.userId = keyData->participantId;
  candidate.credential = keyData->credential;
  // keyData's copy is wiped as soon as the candidate holds it, and the candidate's copy is wiped
  // right after the submit returns.
  keyData->wipeCredential();
  const std::uint64_t session = _session;
  ServerResponse answer = co_await candidate.submitIdToServer(*server);
  if (candidate.credential) {
    OPENSSL_cleanse(candidate.credential->data(), candidate.credential->size());
    candidate.credential.reset();
  }
  answer.isBusy = false;
  // kept needs a 200 without error, with the same wallet still current and still holding an
  // account. For example, a 200 that arrives after the wallet was closed is accepted but not kept,
  // and gives "Der Schlüsselbund wurde gesperrt."
  const bool accepted = answer.statusCode == 200 && !answer.hasError();
  const bool kept = accepted && mainController->wallet == wallet && wallet->account;
  // Restarted meanwhile: the screen belongs to the new session, but keys the
  // server accepted are the wallet's all the same.
  if (session != _session) {
    if (kept) _keepRegistration(*wallet, candidate);
    co_return;
  }
  response = std::move(answer);
  if (!kept) {
    if (!response.hasError())
      response.setErrorMessage(accepted ? "Der Schlüsselbund wurde gesperrt."
                                        : "Die Registrierung wurde abgelehnt.");
    regStatus = RegStatus::error;
    updateMe();
    co_return;
  }
  regStatus = RegStatus::finish;
  _keepRegistration(*wallet, candidate);
  updateMe();
}

// Copies only the id fields and marks the keys valid on the wallet's account, then saves through
// onWalletChanged. A failed save is logged and shown for 6000 ms, but the in-memory change stays.
void KeyManagerPageController::_keepRegistration(Wallet& wallet, const Account& registered) {
  Account& account = *wallet.account;
  account.userId = registered.userId;
  account.userIdEnc = registered.userIdEnc;
  account.pubKeysOnServerValid = true;
  StoreResult saved = mainController->onWalletChanged(true);
  if (!saved) {
    Log::e(kTag, "_registerParticipant: saving the wallet failed: " + saved.error);
    if (Window* shown = window())
      shown->showMessage(std::string(MainController::kSaveFailed) + "\n" + saved.error,
                         std::chrono::milliseconds(6000));
  }
  if (auto home = IndexController::to()) home->updateMe();
}

}  // namespace vorlix

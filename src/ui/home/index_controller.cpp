/*
 * Derives the home screen's cards, menu entries and title from mainController's wallet, server and
 * account state, and runs the chosen actions as tasks that open other screens above this one and
 * call updateMe when they return. initController runs once on the first frame: it starts the
 * update check without waiting for it, opens the stores when no wallet is loaded, and then marks
 * the controller initialised. Unlocking or importing a wallet leads through _onWalletDecrypted to
 * reconnecting the last server and checking the account's keys there; the result,
 * pubKeysOnServerValid, decides the registration and new-codes cards. The page reads initialized,
 * response.isBusy and newVersionAvailable, which these tasks set before each updateMe.
 */
#include "ui/home/index_controller.h"

#include <any>

#include "app/check_for_update.h"
#include "app/main_controller.h"
#include "async/sleep.h"
#include "ui/admin/admin_event_list_controller.h"
#include "ui/app_update/app_update_controller.h"
#include "ui/event/event_controller.h"
#include "ui/info/info_page_controller.h"
#include "ui/messaging/messaging_test_controller.h"
#include "ui/server_user_manager/server_user_manager_controller.h"
#include "ui/voting_server/server_connection.h"
#include "ui/voting_server/server_url_controller.h"
#include "ui/wallet/create_wallet_controller.h"
#include "ui/wallet/decrypt_wallet_controller.h"
#include "ui/wallet/export_wallet.h"
#include "ui/wallet/import_controller.h"
#include "ui/window.h"
#include "utils/log.h"
#include "utils/s_util_date.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "IndexController";

// Turns a screen's result into a short word for the log: an empty any or an empty wallet pointer
// gives "null", a bool gives its value, and anything else gives "result".
std::string describe(const std::any& result) {
  if (!result.has_value()) return "null";
  if (const auto* wallet = std::any_cast<std::shared_ptr<Wallet>>(&result))
    return *wallet ? "Wallet" : "null";
  if (const auto* flag = std::any_cast<bool>(&result)) return *flag ? "true" : "false";
  return "result";
}

// Returns nullptr unless the result holds a shared_ptr<Wallet>, so a result of any other type ends
// the import or unlock path.
std::shared_ptr<Wallet> walletOf(const std::any& result) {
  const auto* wallet = std::any_cast<std::shared_ptr<Wallet>>(&result);
  return wallet ? *wallet : nullptr;
}

const char* boolText(bool value) { return value ? "true" : "false"; }

std::string optionalBoolText(const std::optional<bool>& value) {
  return value ? boolText(*value) : "null";
}

}  // namespace

// The collaborators are std::function members; _runUpdateCheck and _connectToServer check for an
// empty one and then return without calling it.
std::shared_ptr<IndexController> IndexController::create() {
  auto controller = std::make_shared<IndexController>();
  controller->mainController = MainController::to();
  controller->checkForUpdate = []() { return CheckForUpdate::check(); };
  controller->getServerInfo = [](std::shared_ptr<VotingServer> server,
                                 std::shared_ptr<const Account> account) {
    return server->getServerInfo(account.get());
  };
  return controller;
}

// run is not awaited here; initController guards itself against a second call.
void IndexController::onFirstFrame() { run(initController()); }

void IndexController::updateMe() {
  Log::d(kTag, "updateMe()");
  ScreenController::updateMe();
}

// initStarted is set at the start, so a second onFirstFrame while the first run is still going
// returns at once.
Task<void> IndexController::initController() {
  if (initStarted) co_return;
  initStarted = true;
  // Not awaited: the list does not wait for the update service.
  run(_runUpdateCheck());
  std::optional<std::string> storesFailed;
  // Stores are opened only while no wallet is loaded; a failure is remembered and shown only after
  // the list has been released.
  if (mainController && !mainController->wallet) {
    if (StoreResult opened = mainController->initBoxen(); !opened) {
      Log::e(kTag, "initController; stores: " + opened.error);
      storesFailed = opened.error;
    }
  }
  if (!appRev && mainController) appRev = mainController->getAppRev();
  // initialized is set even when the stores failed, so the page leaves its splash and the failure
  // dialog appears over the list.
  initialized = true;
  updateMe();
  // Without its stores no wallet can be listed or kept: the person must know.
  if (storesFailed) co_await _showFailure(MainController::kStoresFailed, *storesFailed);
}

Task<void> IndexController::_showFailure(std::string what, std::string detail) {
  Window* shown = window();
  if (!shown) co_return;
  // Built apart from the co_await: GCC 12 destroys a temporary of a
  // conditional expression inside a co_await operand twice.
  std::string message = detail.empty() ? what : what + "\n\n" + detail;
  co_await shown->showOk(kFailureTitle, std::move(message));
}

Task<void> IndexController::_runUpdateCheck() {
  // With no check function, newVersionAvailable keeps its value; a true answer adds the
  // new-version card and turns on the badges of the menu button and the App update entry.
  if (!checkForUpdate) co_return;
  const bool newer = co_await checkForUpdate();
  newVersionAvailable = newer;
  updateMe();
  Log::d(kTag, std::string("CheckForUpdate: ") + boolText(newer));
}

// The title is kTitle followed by whatever suffix mainController gives for the current wallet;
// without mainController it is kTitle alone.
std::string IndexController::title() const {
  return kTitle + (mainController ? mainController->currentWalletAppBarTitle() : std::string());
}

// A wallet counts as open only when its account has both key pairs; if either is missing, cards()
// shows the wallet choice cards instead of the server cards.
bool IndexController::_walletOpen() const {
  if (!mainController || !mainController->wallet) return false;
  const auto& account = mainController->wallet->account;
  return account && account->keyPairX && account->keyPairEd;
}

// Cases: both key pairs or neither give true, keyPairEd alone gives true, and keyPairX without
// keyPairEd gives false; no wallet or no account gives false.
bool IndexController::_walletMenuEnabled() const {
  if (!mainController || !mainController->wallet || !mainController->wallet->account) return false;
  const Account& account = *mainController->wallet->account;
  return !(account.keyPairX && !account.keyPairEd);
}

std::string IndexController::_accountTitle() const {
  if (!mainController || !mainController->wallet || !mainController->wallet->account) return "";
  return mainController->wallet->account->title();
}

// A missing date, or a missing account, leaves its part of the text empty while the fixed words
// stay.
std::string IndexController::walletRowSubtitle(const Wallet& wallet, const std::string& locale) {
  auto shortDate = [&](const std::optional<DateTime>& date) {
    return date ? SUtilDate::shortDate(locale, *date) : std::string();
  };
  const Account* account = wallet.account.get();
  return "Erstellt am " + shortDate(account ? account->dateC : std::nullopt) +
         " - zulätzt verwendet " + shortDate(account ? account->dateU : std::nullopt);
}

// There are three states, in order: no open wallet, an open wallet without a server, and an open
// wallet with a server; the new-version card is added after any of them.
std::vector<IndexCard> IndexController::cards() {
  std::vector<IndexCard> list;
  if (!_walletOpen()) {
    auto stored =
        mainController ? mainController->walletsInBox() : std::vector<std::shared_ptr<Wallet>>();
    // Stored wallets get one list card, and with none the welcome text is shown instead; the
    // create and import cards follow in both cases.
    if (!stored.empty()) {
      list.push_back({IndexCardKind::walletList, "Vorhandenen Schlüsselbund verwenden:", "", "",
                      std::move(stored)});
    } else {
      list.push_back(
          {IndexCardKind::welcome,
           "Willkommen bei Vorlix",
           "Um die Vorlix-App nutzen zu können, brauchst Du einen Schlüsselbund, in dem Deine "
           "persönlichen Daten gespeichert werden. Wenn Du bereits einen Schlüsselbund besitzt "
           "(z. B. weil Du die Vorlix-App auf einem anderen Gerät benutzt hast), klicke auf "
           "„Schlüsselbund importieren“, ansonsten auf „Neuen Schlüsselbund erstellen“.",
           "",
           {}});
    }
    list.push_back({IndexCardKind::createWallet,
                    "Neuen Schlüsselbund erstellen",
                    "Wenn Du noch keinen Schlüsselbund erstellt hast, erstelle ein neues.",
                    "erstellen",
                    {}});
    list.push_back({IndexCardKind::importWallet,
                    "Schlüsselbund importieren",
                    "Wenn Du bereits auf einem anderen Gerät oder zu einem früheren Zeitpunkt ein "
                    "Schlüsselbund erstellt und exportiert hast, kannst dieses hier importieren.",
                    "importieren",
                    {}});
  } else if (!mainController->server) {
    list.push_back({IndexCardKind::connect,
                    "Verbinden",
                    "Dein Schlüsselbund ist bereit, mit Server verbinden",
                    "verbinden",
                    {}});
  } else {
    // _walletOpen has already shown that the wallet and its account exist.
    const Account& account = *mainController->wallet->account;
    list.push_back({IndexCardKind::connected,
                    "Verbunden",
                    "Server: " + mainController->server->name,
                    "trennen",
                    {}});
    // Each call in the connected state schedules a delayed channel check whenever
    // allowCheckForNewKeys agrees, so repeated redraws can schedule several.
    triggerCheckForNewKeys();
    // pubKeysOnServerValid is optional: nullopt makes both flags false, so an unknown result shows
    // neither the re-registration card nor the new-codes card.
    const bool keysValid = account.pubKeysOnServerValid == true;
    const bool keysMismatch = account.pubKeysOnServerValid == false;
    // Without a user id the registration card wins, whatever the key check said.
    if (!account.userId) {
      list.push_back({IndexCardKind::registration,
                      "Registrierung erforderlich",
                      "Eine Registrierung am Server ist erforderlich",
                      "registrieren",
                      {}});
    } else if (keysMismatch) {
      list.push_back({IndexCardKind::reRegistration,
                      "Wiederholung der Registrierung erforderlich",
                      "Eine erneute Registrierung am Server ist erforderlich, da der am Server "
                      "hinterlegte öffentliche Schlüssel nicht mit dem Schlüssel dieses "
                      "Schlüsselbundes übereinstimmt",
                      "registrieren",
                      {}});
    }
    list.push_back({IndexCardKind::events,
                    "Veranstaltungen",
                    "Zu den Veranstaltungen und Abstimmungen",
                    "abstimmen",
                    {}});
    if (isServerModerator()) {
      list.push_back({IndexCardKind::moderator,
                      "Veranstaltungsleitung",
                      "Abstimmungen erstellen und durchführen",
                      "organisieren",
                      {}});
    }
    if (keysValid) {
      list.push_back({IndexCardKind::newCodes,
                      "Neue Teilnahmecodes",
                      "Prüfen, ob auf dem Server neue Teilnahmecodes für Veranstaltungen für Dich "
                      "vorliegen",
                      "prüfen",
                      {}});
    }
  }
  if (newVersionAvailable) {
    list.push_back({IndexCardKind::newVersion,
                    "Neue Version",
                    "Eine neue Version ist vorhanden",
                    "update",
                    {}});
  }
  return list;
}

// buildMenu keeps this order and updateMenu matches by item; the fields are item, label, enabled,
// badge and checked. Only the Moderator entry carries a checked value, which makes it the menu's
// check item.
std::vector<IndexMenuEntry> IndexController::menuItems() const {
  const bool walletEntries = _walletMenuEnabled();
  return {
      {IndexMenuItem::exportWallet, "Schlüsselbund exportieren", walletEntries, false, {}},
      {IndexMenuItem::forgetKeys, "Schlüsselbund sperren", walletEntries, false, {}},
      {IndexMenuItem::deleteWallet, "Schlüsselbund löschen", walletEntries, false, {}},
      {IndexMenuItem::mqttTest, "Messaging Test", walletEntries, false, {}},
      {IndexMenuItem::info, "App Info", true, false, {}},
      {IndexMenuItem::appUpdate, "App update", true, newVersionAvailable, {}},
      {IndexMenuItem::showAdminTools, "Moderator", true, false,
       mainController && mainController->moderatorTools()},
  };
}

// The wallet list and welcome cards have no button action; choosing a stored wallet goes through
// onWalletChoose. The connected card's button disconnects.
Task<void> IndexController::onCardAction(IndexCardKind kind) {
  switch (kind) {
    case IndexCardKind::walletList:
    case IndexCardKind::welcome:
      break;
    case IndexCardKind::createWallet:
      co_await goToCreateWallet();
      break;
    case IndexCardKind::importWallet:
      co_await goToImportWallet();
      break;
    case IndexCardKind::connect:
      co_await goToServerPage();
      break;
    case IndexCardKind::connected:
      forgetServer();
      break;
    case IndexCardKind::registration:
    case IndexCardKind::reRegistration:
      co_await goToServerUserManagerPage();
      break;
    case IndexCardKind::events:
      co_await goToIdPage();
      break;
    case IndexCardKind::moderator:
      co_await goToModeratorPage();
      break;
    case IndexCardKind::newCodes:
      co_await checkForNewKeys();
      break;
    case IndexCardKind::newVersion:
      co_await goToAppUpdatePage();
      break;
  }
}

Task<void> IndexController::handleMenuClick(IndexMenuItem item) {
  // The wallet entries are checked again at click time, so a click that arrives while they should
  // be disabled does nothing.
  const bool walletEntries = _walletMenuEnabled();
  switch (item) {
    case IndexMenuItem::exportWallet:
      if (walletEntries) co_await exportWallet();
      break;
    case IndexMenuItem::forgetKeys:
      if (walletEntries) co_await forgetKey();
      break;
    case IndexMenuItem::deleteWallet:
      if (walletEntries) co_await deleteWallet();
      break;
    case IndexMenuItem::mqttTest:
      // The view of the messaging channel, where one is built in.
      if (walletEntries) {
        co_await openAbove(MessagingTestController::create());
        updateMe();
      }
      break;
    case IndexMenuItem::info:
      co_await goToInfoPage();
      break;
    case IndexMenuItem::appUpdate:
      co_await goToAppUpdatePage();
      break;
    case IndexMenuItem::showAdminTools:
      // Flips the current value, treating a missing mainController as off.
      setModeratorTools(!(mainController && mainController->moderatorTools()));
      break;
  }
}

void IndexController::setModeratorTools(bool value) {
  // Without an open wallet the switch belongs to nobody: nothing changes.
  if (!mainController || !mainController->wallet) {
    // updateMe still runs, so updateMenu sets the page's check box back to the controller's value.
    updateMe();
    return;
  }
  Log::d(kTag, std::string("IndexMenu onClick Moderator => new Val: ") + boolText(value));
  if (mainController) mainController->setModeratorTools(value);
  updateMe();
}

Task<void> IndexController::goToCreateWallet() {
  std::optional<std::any> result = co_await openAbove(CreateWalletController::create());
  // When openAbove yields no result, nothing is logged or refreshed.
  if (!result) co_return;
  Log::d(kTag, "goToCreateWallet => result: " + describe(*result));
  updateMe();
}

Task<void> IndexController::goToImportWallet() {
  std::optional<std::any> result = co_await openAbove(ImportController::create());
  if (!result) co_return;
  // Only a non-empty Wallet result goes on to opening the wallet; any other result ends here
  // without a refresh.
  if (auto wallet = walletOf(*result)) co_await _onWalletDecrypted(std::move(wallet));
}

Task<void> IndexController::onWalletChoose(std::shared_ptr<Wallet> wallet) {
  if (!wallet) co_return;
  std::optional<std::any> result =
      co_await openAbove(DecryptWalletController::create(std::move(wallet)));
  if (!result) co_return;
  if (auto unlocked = walletOf(*result)) co_await _onWalletDecrypted(std::move(unlocked));
}

// response is reset and marked busy first, so the page shows its loader while the wallet is opened
// and the last server reconnected; the flag is cleared after the reconnect attempt.
Task<void> IndexController::_onWalletDecrypted(std::shared_ptr<Wallet> wallet) {
  Log::d(kTag, "_onWalletDecrypted -> wallet != null -> OK");
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  if (mainController) {
    // A failure is logged and its dialog is started without awaiting, so it does not hold up the
    // reconnect below.
    if (StoreResult opened = mainController->onWalletDecrypted(wallet); !opened) {
      Log::e(kTag, "_onWalletDecrypted; " + opened.error);
      // The error names what failed (saving or the settings store).
      run(_showFailure(opened.error, ""));
    }
    if (wallet->hasUnreadEntries()) {
      if (Window* shown = window()) shown->showMessage(kUnreadEntries, kUnreadEntriesDuration);
    }
    // Reconnection is tried only when the wallet knows servers and the last one has a URL.
    if (!wallet->servers.empty()) {
      auto last = mainController->getLastServer();
      Log::d(kTag, "_onWalletDecrypted -> getLastServer:  " + (last ? last->url : "null"));
      if (last && !last->url.empty()) co_await _connectToServer(last);
    }
  }
  response.isBusy = false;
  updateMe();
}

Task<void> IndexController::_connectToServer(std::shared_ptr<VotingServer> server) {
  Log::d(kTag, "_connectToServer; url: " + server->url);
  if (!mainController || !mainController->wallet || !mainController->wallet->account) co_return;
  if (!getServerInfo) {
    Log::w(kTag, "_connectToServer; the server details cannot be requested; not reconnected");
    co_return;
  }
  // The wallet is held across the request; if another wallet, or none, is current when the answer
  // arrives, the answer is dropped.
  auto wallet = mainController->wallet;
  ServerResponse answer = co_await getServerInfo(server, wallet->account);
  // A server that cannot be reached leaves the wallet open without a server.
  // Errors keep the status 200: the error decides.
  if (answer.hasError() || mainController->wallet != wallet) co_return;
  // If the helper's result has no server, the method ends before the key check.
  if (VotingServer::serverDetailsOf(answer)) {
    // The stored entry of that identity is refreshed and becomes current.
    if (!connectToServer(*mainController, server->url, answer).server) co_return;
  } else {
    // An answer without details (a stand-in exchange) keeps the entry as it is.
    mainController->server = server;
    // The user id is decrypted only when the wallet has password bytes; a failure is logged and
    // the key check still runs.
    if (wallet->pwdBytes && !server->decryptAccountsUserId(*wallet->pwdBytes)) {
      Log::e(kTag, "_connectToServer; a user id could not be decrypted");
    }
  }
  co_await _checkUsersPubKeyOnServer();
}

Task<void> IndexController::_checkUsersPubKeyOnServer() {
  if (!mainController || !mainController->server || !mainController->wallet ||
      !mainController->wallet->account)
    co_return;
  // Server and account are copied before the await, so they stay valid if mainController's fields
  // change meanwhile; the result is written to that same account.
  auto server = mainController->server;
  auto account = mainController->wallet->account;
  PubKeysOnServerCheck check = co_await account->checkUsersPubKeyOnServer(*server);
  Log::d(kTag, "_checkUsersPubKeyOnServer; result:" + optionalBoolText(check.valid));
  // Only the server's record of the participant decides; no user id, a
  // failed exchange or an error answer leave it unknown, which is no
  // mismatch and asks for no new registration.
  account->pubKeysOnServerValid = check.valid;
}

// Whatever the server screen did, the key check runs first, so pubKeysOnServerValid is set before
// checkForNewKeys asks the channel to connect; without a server afterwards the method stops there.
Task<void> IndexController::goToServerPage() {
  co_await openAbove(ServerUrlController::create());
  Log::d(kTag, "goToServerPage => back from the server screen");
  updateMe();
  co_await _checkUsersPubKeyOnServer();
  if (!mainController || !mainController->server) co_return;
  const auto& account = mainController->wallet ? mainController->wallet->account : nullptr;
  Log::d(kTag, "goToServerPage => pubKeysOnServerValid: " +
                   optionalBoolText(account ? account->pubKeysOnServerValid : std::nullopt) +
                   "; url: " + mainController->server->url);
  updateMe();
  co_await checkForNewKeys();
  updateMe();
}

Task<void> IndexController::goToServerUserManagerPage() {
  co_await openAbove(ServerUserManagerController::create());
  updateMe();
}

// Without a server the events screen is not opened.
Task<void> IndexController::goToIdPage() {
  if (!mainController || !mainController->server) co_return;
  co_await openAbove(EventController::create(mainController->server));
  updateMe();
}

Task<void> IndexController::goToModeratorPage() {
  // The wallet's account administers the current server.
  if (!mainController || !mainController->wallet || !mainController->server) co_return;
  co_await openAbove(
      AdminEventListController::create(mainController->wallet->account, mainController->server));
  updateMe();
}

Task<void> IndexController::goToAppUpdatePage() {
  co_await openAbove(AppUpdateController::create());
  updateMe();
}

Task<void> IndexController::goToInfoPage() {
  co_await openAbove(InfoPageController::create());
  updateMe();
}

// The moderator card needs a wallet and a server as well as the moderator switch being on.
bool IndexController::isServerModerator() const {
  return mainController && mainController->wallet && mainController->server &&
         mainController->moderatorTools();
}

// Refuses, with a log line, in this order: no server, an empty URL, an unknown key result,
// mismatching keys. Example: pubKeysOnServerValid true with a non-empty URL gives true; nullopt or
// false gives false.
bool IndexController::allowCheckForNewKeys() const {
  const auto server = mainController ? mainController->server : nullptr;
  if (!server) {
    Log::w(kTag, "checkForNewKeys: Not checked; server == null");
    return false;
  }
  if (server->url.empty()) {
    Log::w(kTag, "checkForNewKeys: Not checked; server url: " + server->url);
    return false;
  }
  const auto& wallet = mainController->wallet;
  if (!wallet || !wallet->account || !wallet->account->pubKeysOnServerValid) {
    Log::w(kTag, "checkForNewKeys: Not checked; pubKeysOnServerValid == null");
    return false;
  }
  if (!*wallet->account->pubKeysOnServerValid) {
    Log::w(kTag, "checkForNewKeys: Not checked; pubKeysOnServerValid != true");
    return false;
  }
  return true;
}

// shared_from_this needs the controller to be owned by a shared_ptr, which create ensures through
// make_shared. The task keeps only a weak pointer, so a pending delay does not keep the controller
// alive.
void IndexController::triggerCheckForNewKeys() {
  if (!allowCheckForNewKeys()) return;
  spawn(_checkForNewKeysLater(std::static_pointer_cast<IndexController>(shared_from_this()),
                              newKeysCheckDelay));
}

Task<void> IndexController::_checkForNewKeysLater(std::weak_ptr<IndexController> weak,
                                                  std::chrono::milliseconds delay) {
  co_await sleepFor(delay);
  // If the controller was destroyed during the delay, nothing runs.
  if (auto self = weak.lock()) co_await self->checkForNewKeys();
}

Task<void> IndexController::checkForNewKeys() {
  // The channel connects only while it is disconnected and the account's
  // keys are confirmed on the server.
  if (mainController && mainController->wsController)
    co_await mainController->wsController->initWs();
}

Task<void> IndexController::forgetKey() {
  if (mainController) mainController->forgetKey();
  updateMe();
  co_return;
}

void IndexController::forgetServer() {
  if (mainController) mainController->forgetServer();
  updateMe();
}

Task<void> IndexController::deleteWallet() {
  Window* shown = window();
  if (!shown || !mainController || !mainController->wallet) co_return;
  const auto wallet = mainController->wallet;
  const std::string accountTitle = _accountTitle();
  OkCancelDialog dialog;
  dialog.title = "Schlüsselbund '" + accountTitle + "' löschen?";
  dialog.message = "Bist Du sicher, dass Du den Schlüsselbung '" + accountTitle +
                   "' und alle dazugegörigen Daten löschen möchtest?\nFalls Du keine "
                   "Sichernungkopie von dem Schlüsselbund exportiert hast, kannst Du diesen nie "
                   "wieder verwenden.";
  dialog.okLabel = "Löschen";
  dialog.cancelLabel = "Abbrechen";
  dialog.destructive = true;
  const bool confirmed = co_await shown->showOkCancel(std::move(dialog));
  // Only the wallet the dialog named is deleted.
  if (!confirmed || mainController->wallet != wallet) co_return;
  // updateMe runs before any failure dialog, so the list already shows the state left by the
  // attempt.
  StoreResult deleted = mainController->deleteWallet();
  updateMe();
  if (!deleted) {
    Log::e(kTag, "deleteWallet; " + deleted.error);
    co_await _showFailure(MainController::kDeleteFailed, deleted.error);
  }
}

Task<void> IndexController::exportWallet() {
  Window* shown = window();
  if (!shown) co_return;
  co_await ExportWallet::download(shown);
  updateMe();
}

}  // namespace vorlix

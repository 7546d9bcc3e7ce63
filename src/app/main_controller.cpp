/*
 * The application's central controller for wallets, their stores and the server link. create makes
 * the shared instance and registers it together with the lifecycle controller. initController
 * resolves the data folder and creates the WebSocket controller. initBoxen must then open the app
 * and wallets stores before any wallet is saved. Unlocking a wallet makes it current, saves it,
 * remembers its id and opens its per-account settings store. Forgetting or deleting it closes the
 * WebSocket. Event stores are opened on demand with the unlocked wallet's string key.
 */
#include "app/main_controller.h"

#include <glib.h>

#include <algorithm>
#include <system_error>

#include "objects/storage/event_store_names.h"
#include "utils/log.h"
#include "utils/path_provider.h"

namespace vorlix {

namespace {

constexpr const char* kTag = "MainController";

// Creates the folder (and its parents) for the stores, readable by the
// owner only: it holds the person's keychain.
StoreResult ensureFolder(const std::filesystem::path& folder) {
  std::error_code error;
  // A folder that already exists is returned as it is, with its permissions unchanged.
  if (std::filesystem::is_directory(folder, error)) return {};
  std::filesystem::create_directories(folder, error);
  if (error)
    return StoreResult::failure("cannot create " + folder.string() + ": " + error.message());
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  return {};
}

}  // namespace

std::shared_ptr<MainController> MainController::create() {
  std::shared_ptr<MainController> controller(new MainController());
  // _self is the weak reference that saveChanges closures lock, so they reach the controller
  // without keeping it alive.
  controller->_self = controller;
  registerController<MainController>(controller);
  registerController<LifeCycleController>(std::make_shared<LifeCycleController>());
  return controller;
}

void MainController::initController() {
  try {
    appDataPath = PathProvider::getAppDataPath();
    // A missing path is thrown so it lands in the same catch as an exception, leaving appDataPath
    // empty; storeFolder then falls back to the user data directory.
    if (!appDataPath) throw std::runtime_error("no home directory");
    Log::d("PathProvider", "initController() -> appDataPath: " + appDataPath->string());
    Log::d(kTag, "initController() -> appDataPath: " + appDataPath->string());
  } catch (const std::exception& e) {
    appDataPath.reset();
    Log::e(kTag, std::string("initController error: ") + e.what());
  }
  // The WebSocket controller gets the static currentAccount, which looks up the registered
  // controller at every call, so it always sees the wallet that is current then.
  wsController = std::make_shared<WsController>(&MainController::currentAccount);
  registerController<WsController>(wsController);
}

std::shared_ptr<Account> MainController::currentAccount() {
  auto main = to();
  // Null when no MainController is registered or no wallet is open.
  if (!main || !main->wallet) return nullptr;
  return main->wallet->account;
}

std::filesystem::path MainController::storeFolder() const {
  if (appDataPath) return *appDataPath;
  // Fallback: the XDG user data directory joined with PathProvider::kDirectoryName.
  return std::filesystem::path(g_get_user_data_dir()) / PathProvider::kDirectoryName;
}

StoreResult MainController::initBoxen() {
  const std::filesystem::path folder = storeFolder();
  // The folder must exist before any store inside it can be opened.
  if (StoreResult made = ensureFolder(folder); !made) {
    Log::e(kTag, "initBoxen(); " + made.error);
    return made;
  }
  // appBox is assigned only after a successful open, so a failed open leaves it empty and the next
  // call tries again.
  if (!appBox) {
    auto box = std::make_shared<AppBox>();
    if (StoreResult opened = box->initBox(folder); !opened) {
      Log::e(kTag, "initBoxen(); appBox: " + opened.error);
      return opened;
    }
    appBox = std::move(box);
  }
  // walletsBox is reopened when it is missing or has been closed; it is opened without a store
  // key.
  if (!walletsBox || !walletsBox->isOpen()) {
    std::string error;
    std::unique_ptr<Store> store = Store::open(folder, "walletsBox", std::nullopt, &error);
    if (!store) {
      Log::e(kTag, "initBoxen(); walletsBox: " + error);
      return StoreResult::failure(error);
    }
    walletsBox = std::move(store);
  }
  Log::d(kTag, std::string("initBoxen(); walletsBox.isOpen: ") +
                   (walletsBox->isOpen() ? "true" : "false") +
                   "; walletsBox.path: " + walletsBox->path().string());
  return {};
}

std::vector<std::shared_ptr<Wallet>> MainController::walletsInBox() const {
  std::vector<std::shared_ptr<Wallet>> wallets;
  if (!walletsBox) return wallets;
  for (size_t i = 0; i < walletsBox->count(); ++i) {
    const std::string* text = walletsBox->valueAt(i).string();
    // Entries that are not strings, or whose YAML does not give a wallet, are left out of the
    // list.
    if (!text) continue;
    if (auto stored = Wallet::fromYaml(*text)) wallets.push_back(std::move(stored));
  }
  // Newest change first; wallets without a change date last.
  std::stable_sort(wallets.begin(), wallets.end(), [](const auto& a, const auto& b) {
    const auto& da = a->account->dateU;
    const auto& db = b->account->dateU;
    // If b has no date, a goes first exactly when it has one; otherwise a needs a newer date.
    // Dates 5, none and 9 sort as 9, 5, none, and stable_sort keeps the stored order among equal
    // dates and among undated wallets.
    if (!db) return da.has_value();
    return da && *da > *db;
  });
  return wallets;
}

std::optional<std::string> MainController::getYamlWallet(const std::string& walletId) const {
  if (!walletsBox) return std::nullopt;
  auto value = walletsBox->get(StoreKey(walletId));
  // A missing key and a value that is not a string both give nothing.
  if (!value || !value->isString()) return std::nullopt;
  return value->asString();
}

std::string MainController::walletFileName(std::optional<DateTime> now) const {
  // now defaults to the current time; passing it fixes the name for a known moment.
  return walletExportFileName(wallet.get(), now ? *now : dateTimeNow());
}

StoreResult MainController::onWalletDecrypted(std::shared_ptr<Wallet> unlocked) {
  if (!unlocked) return StoreResult::failure("no wallet");
  wallet = std::move(unlocked);
  // Every later change saves itself through this hook.
  wallet->saveChanges = [weak = _self](Wallet& changed) {
    auto controller = weak.lock();
    if (!controller) return StoreResult::failure("the application controller is gone");
    // The current wallet goes through onWalletChanged (change date); one
    // that was replaced meanwhile is written as it is.
    return controller->wallet.get() == &changed ? controller->onWalletChanged(true)
                                                : controller->saveWallet(changed);
  };
  // The change date is set before the first save, so a newly unlocked wallet sorts first in
  // walletsInBox.
  wallet->updateWalletDateU();
  StoreResult saved = _saveWalletInBox();
  if (appBox) {
    // A failure to remember the wallet id is only logged and does not fail the unlock.
    if (StoreResult remembered = appBox->setValue(wallet->walledId()); !remembered) {
      Log::e(kTag, "onWalletDecrypted; appBox: " + remembered.error);
    }
  }
  // The settings store and the WebSocket start even when saving failed; a save failure is reported
  // ahead of a settings failure.
  StoreResult opened = _initUserBox();
  if (wsController) spawn(wsController->initWs());
  if (!saved) return StoreResult::failure(std::string(kSaveFailed) + "\n\n" + saved.error);
  if (!opened) return StoreResult::failure(std::string(kSettingsFailed) + "\n\n" + opened.error);
  return {};
}

StoreResult MainController::onWalletChanged(bool updateNotification) {
  (void)updateNotification;
  if (!wallet) return StoreResult::failure("no wallet is open");
  wallet->updateWalletDateU();
  return _saveWalletInBox();
}

StoreResult MainController::_saveWalletInBox() {
  Log::d(kTag, "_saveWalletInBox()");
  if (!wallet) return StoreResult::failure("no wallet is open");
  return saveWallet(*wallet);
}

StoreResult MainController::saveWallet(Wallet& toSave) {
  if (!walletsBox) {
    Log::e(kTag, "_saveWalletInBox; the wallets store is not open");
    return StoreResult::failure("Der Schlüsselbund-Speicher ist nicht geöffnet.");
  }
  const std::string walletId = toSave.walledId();
  // A locked wallet has no id, and without an id there is no key to store it under.
  if (walletId.empty()) return StoreResult::failure("the wallet is locked");
  const std::string yamlWallet = toSave.toYaml();
  // One put is one transaction: the stored text is either the old or the new.
  StoreResult result = walletsBox->put(StoreKey(walletId), Value(yamlWallet));
  // flush and compact run only after the previous step succeeded; the first failure stops the
  // chain and is returned.
  if (result) result = walletsBox->flush();
  if (result) result = walletsBox->compact();
  if (!result) {
    Log::e(kTag, "_saveWalletInBox error: " + result.error);
    return result;
  }
  Log::d(kTag, "_saveWalletInBox; yamlWallet: " + yamlWallet);
  return result;
}

StoreResult MainController::_initUserBox() {
  Log::d(kTag, "_initMainBox()");
  // A wallet without password bytes, account or keyPairX is not an error: the call succeeds and
  // userBox is left as it was.
  if (!wallet || !wallet->pwdBytes || !wallet->account || !wallet->account->keyPairX) return {};
  auto storeKey = wallet->pwdForStrings();
  if (!storeKey) return StoreResult::failure("no store key");
  Log::d(kTag, "_initMainBox(); open the settings store");
  auto box = std::make_shared<UserBox>();
  StoreResult opened = box->initBox(storeFolder(), wallet->account->keyPairX->publicKey, *storeKey);
  if (!opened) {
    Log::e(kTag, "_initMainBox error: " + opened.error);
    // After a failed open no settings store stays in place, so settings are not read from an
    // earlier wallet's store.
    userBox.reset();
    return opened;
  }
  userBox = std::move(box);
  return opened;
}

std::shared_ptr<VotingServer> MainController::getLastServer() const {
  if (!wallet || !userBox) return nullptr;
  // The stored last-server URL is matched against the wallet's own servers; a URL that is no
  // longer in the list gives null.
  Value last = userBox->getValue(UserBoxEnum::userLastServer, Value());
  const std::string* url = last.string();
  if (!url) return nullptr;
  for (const auto& entry : wallet->servers) {
    if (entry && entry->url == *url) return entry;
  }
  return nullptr;
}

void MainController::forgetServer() {
  Log::d(kTag, "forgetServer()");
  server.reset();
}

void MainController::forgetKey() {
  Log::d(kTag, "forgetKeys()");
  forgetServer();
  wallet.reset();
  if (wsController) spawn(wsController->closeWs());
}

StoreResult MainController::deleteWallet() {
  if (!wallet) return {};
  const std::string walletId = wallet->walledId();
  std::optional<std::string> settingsStore;
  if (wallet->account && wallet->account->keyPairX) {
    // The settings store name is taken from the public key now, because the wallet is dropped on
    // the next line.
    settingsStore = UserBox::boxName(wallet->account->keyPairX->publicKey);
  }
  wallet.reset();
  server.reset();
  if (wsController) spawn(wsController->closeWs());
  // The wallet is already forgotten in memory even when the wallets store is not open.
  if (!walletsBox) return StoreResult::failure("Der Schlüsselbund-Speicher ist nicht geöffnet.");
  StoreResult result = walletsBox->remove(StoreKey(walletId));
  if (result) result = walletsBox->flush();
  if (result) result = walletsBox->compact();
  if (!result) {
    Log::e(kTag, "deleteWallet error: " + result.error);
    return result;
  }
  // The wallet is gone from the list: its settings go with it.
  if (userBox) userBox->close();
  userBox.reset();
  if (settingsStore) result = Store::deleteFiles(storeFolder(), *settingsStore);
  if (!result) Log::e(kTag, "deleteWallet error: " + result.error);
  return result;
}

bool MainController::moderatorTools() const {
  if (!wallet || !userBox) return false;
  // With nothing stored the default is false, and a stored value that is not a bool also reads
  // false.
  Value stored = userBox->getValue(UserBoxEnum::moderator, Value(false));
  return stored.isBool() && stored.asBool();
}

void MainController::setModeratorTools(std::optional<bool> value) {
  // The settings store of a locked wallet stays open; it is not written.
  if (!value || !wallet || !userBox) return;
  if (StoreResult stored = userBox->setValue(UserBoxEnum::moderator, Value(*value)); !stored) {
    Log::e(kTag, "moderatorTools: " + stored.error);
  }
}

std::string MainController::currentWalletAppBarTitle() const {
  if (!wallet || !wallet->account) return {};
  const Account& own = *wallet->account;
  // The name wins over the user id: name "" and user id "u1" give "(u1)", and both missing give
  // "()".
  return "(" + (own.name.empty() ? own.userId.value_or("") : own.name) + ")";
}

std::string MainController::getAppRev() const { return VORLIX_VERSION; }

std::shared_ptr<Store> MainController::_openEventBox(const std::string& name, std::string* error) {
  // Without an unlocked wallet there is no string key, so no event store opens.
  auto storeKey = wallet ? wallet->pwdForStrings() : std::nullopt;
  if (!storeKey) {
    if (error) *error = "no unlocked wallet";
    return nullptr;
  }
  std::string openError;
  std::unique_ptr<Store> store = Store::open(storeFolder(), name, std::move(storeKey), &openError);
  if (!store) {
    Log::e(kTag, "open " + name + ": " + openError);
    if (error) *error = openError;
    return nullptr;
  }
  return store;
}

std::shared_ptr<Store> MainController::getEventBoxLotCodes(const std::string& serverUrl,
                                                           const std::string& eventId,
                                                           std::string* error) {
  // With no wallet the id part is "", but _openEventBox then fails anyway for lack of a key.
  const std::string name =
      eventLotCodesStoreName(serverUrl, eventId, wallet ? wallet->walledId() : "");
  Log::d(kTag, "getEventBoxLotCodes; boxName: " + name);
  return _openEventBox(name, error);
}

std::shared_ptr<Store> MainController::getEventBoxParticipants(const std::string& serverUrl,
                                                               const std::string& eventId,
                                                               std::string* error) {
  const std::string name =
      eventParticipantsStoreName(serverUrl, eventId, wallet ? wallet->walledId() : "");
  Log::d(kTag, "getEventBoxParticipants; boxName: " + name);
  return _openEventBox(name, error);
}

}  // namespace vorlix

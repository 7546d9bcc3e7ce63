#pragma once
// The application controller: holds, for the whole run, the current wallet,
// the current server, the open stores and the messaging channel. Every
// screen reaches it through MainController::to() and changes the wallet only
// through its operations, which keep the wallets store up to date.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utils/controller_registry.h"
#include "app/lifecycle_controller.h"
#include "exchange/ws_client/ws_controller.h"
#include "objects/storage/app_box.h"
#include "objects/storage/store.h"
#include "objects/storage/user_box.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "utils/date_time.h"

namespace vorlix {

class MainController : public RegisteredController<MainController> {
 public:
  // What the screens tell the person when a store operation fails.
  static constexpr const char* kStoresFailed =
      "Der Schlüsselbund-Speicher konnte nicht geöffnet werden.";
  static constexpr const char* kSaveFailed = "Der Schlüsselbund konnte nicht gespeichert werden.";
  static constexpr const char* kSettingsFailed =
      "Die Einstellungen des Schlüsselbunds konnten nicht geöffnet werden.";
  static constexpr const char* kDeleteFailed = "Der Schlüsselbund konnte nicht gelöscht werden.";

  std::optional<std::filesystem::path> appDataPath;
  std::shared_ptr<WsController> wsController;
  std::shared_ptr<Wallet> wallet;  // unlocked whenever it is set
  std::shared_ptr<UserBox> userBox;
  std::shared_ptr<AppBox> appBox;
  std::shared_ptr<Store> walletsBox;
  std::shared_ptr<VotingServer> server;  // one of the wallet's entries

  // Makes the controller, registers it for MainController::to() and
  // registers the lifecycle observer.
  static std::shared_ptr<MainController> create();
  // The current wallet's own account, or none (the messaging channel authenticates as it).
  [[nodiscard]] static std::shared_ptr<Account> currentAccount();

  // Resolves appDataPath, then creates and registers the messaging channel.
  void initController();
  // Opens "appBox" and "walletsBox" when they are not open yet. A store that
  // is damaged or cannot be opened gives the error; nothing is overwritten.
  StoreResult initBoxen();

  // The stored wallets (still locked), newest change first.
  [[nodiscard]] std::vector<std::shared_ptr<Wallet>> walletsInBox() const;
  [[nodiscard]] std::optional<std::string> getYamlWallet(const std::string& walletId) const;
  // The export file name for the current wallet at the given local time.
  [[nodiscard]] std::string walletFileName(std::optional<DateTime> now = std::nullopt) const;

  // Makes the unlocked wallet current and saves it, remembers it as the last
  // wallet, opens its settings store and lets the messaging channel connect.
  // The wallet is given its saveChanges, which saves it through here. A
  // failure's error starts with kSaveFailed or kSettingsFailed.
  StoreResult onWalletDecrypted(std::shared_ptr<Wallet> unlocked);
  // Refreshes the wallet's change date and saves it; updateNotification
  // changes nothing in the saving.
  StoreResult onWalletChanged(bool updateNotification = true);
  // Writes the given wallet's YAML text under its identifier in one atomic
  // store write, then flushes and compacts the store.
  StoreResult saveWallet(Wallet& toSave);

  // The wallet's entry whose URL is the stored last server, or nullptr.
  [[nodiscard]] std::shared_ptr<VotingServer> getLastServer() const;
  void forgetServer();
  // Locks the wallet: drops it (password and keys with it) and the server,
  // and closes the messaging channel.
  void forgetKey();
  // Removes the current wallet from the wallets store, drops it, closes the
  // messaging channel and deletes the wallet's settings store. Nothing
  // happens without a current wallet.
  StoreResult deleteWallet();

  [[nodiscard]] bool moderatorTools() const;
  // Stores the switch in the current wallet's settings store; nothing
  // happens without a current wallet.
  void setModeratorTools(std::optional<bool> value);
  [[nodiscard]] std::string currentWalletAppBarTitle() const;
  [[nodiscard]] std::string getAppRev() const;

  // The event's code and member stores, encrypted with the wallet's store
  // key; nullptr and the error when there is no unlocked wallet or the store
  // cannot be opened.
  std::shared_ptr<Store> getEventBoxLotCodes(const std::string& serverUrl,
                                             const std::string& eventId, std::string* error);
  std::shared_ptr<Store> getEventBoxParticipants(const std::string& serverUrl,
                                                 const std::string& eventId, std::string* error);

  std::shared_ptr<Store> getEventBoxLotCodes(const VotingEvent& event, std::string* error) {
    return getEventBoxLotCodes(event.serverUrl, event.eventId, error);
  }
  std::shared_ptr<Store> getEventBoxParticipants(const VotingEvent& event, std::string* error) {
    return getEventBoxParticipants(event.serverUrl, event.eventId, error);
  }

  [[nodiscard]] static bool isDesktopOrWeb() { return true; }

  // The folder the stores are opened in: appDataPath, or the default below
  // the data home when it could not be resolved.
  [[nodiscard]] std::filesystem::path storeFolder() const;

 private:
  MainController() = default;
  std::weak_ptr<MainController> _self;  // handed to the current wallet's saveChanges
  StoreResult _saveWalletInBox();
  StoreResult _initUserBox();
  std::shared_ptr<Store> _openEventBox(const std::string& name, std::string* error);
};

}  // namespace vorlix

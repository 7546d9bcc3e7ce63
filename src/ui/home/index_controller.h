#pragma once
// The home screen: what the person can do next in the present state of
// wallet, server and registration, as a list of cards, and the title-bar
// menu with the wallet actions. The state lives in MainController; this
// controller reads it, derives the cards and menu entries, and runs the
// flows behind them.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/wallet.h"
#include "ui/screen_controller.h"
#include "utils/controller_registry.h"

namespace vorlix {

class MainController;
class VotingServer;

enum class IndexCardKind {
  walletList,  // the stored wallets, most recently used first
  welcome,     // no stored wallet yet
  createWallet,
  importWallet,
  connect,         // wallet open, no server
  connected,       // wallet open, server connected ("trennen")
  registration,    // no user id yet
  reRegistration,  // the keys on the server are not this wallet's
  events,
  moderator,
  newCodes,
  newVersion,
};

struct IndexCard {
  IndexCardKind kind;
  std::string title;
  std::string subtitle;                          // the text of the welcome card
  std::string buttonText;                        // empty: the card has no button
  std::vector<std::shared_ptr<Wallet>> wallets;  // walletList only
};

enum class IndexMenuItem {
  exportWallet,
  forgetKeys,
  deleteWallet,
  mqttTest,
  info,
  appUpdate,
  showAdminTools,
};

struct IndexMenuEntry {
  IndexMenuItem item;
  std::string label;
  bool enabled = true;
  bool badge = false;           // the red dot of a new version
  std::optional<bool> checked;  // the check box of "Moderator"
};

class IndexController : public Screen<IndexController> {
 public:
  static constexpr const char* kTitle = "Vorlix Client ";
  static constexpr const char* kFailureTitle = "Fehler";
  static constexpr const char* kUnreadEntries =
      "Einige Einträge des Schlüsselbunds konnten nicht gelesen werden. Sie bleiben unverändert "
      "gespeichert.";
  static constexpr std::chrono::milliseconds kUnreadEntriesDuration{6000};

  std::shared_ptr<MainController> mainController;
  ServerResponse response;  // only its busy flag, while a wallet is being opened
  std::optional<std::string> appRev;
  bool newVersionAvailable = false;
  bool initialized = false;
  bool initStarted = false;

  // The start-up update check; answers whether a newer version exists.
  std::function<Task<bool>()> checkForUpdate;
  // The server-details request of a reconnect: the answer to `account`'s
  // request; the caller takes its details over into the wallet's entry.
  // Without it the last server is not reconnected.
  std::function<Task<ServerResponse>(std::shared_ptr<VotingServer> server,
                                     std::shared_ptr<const Account> account)>
      getServerInfo;
  // The wait before the new-codes check that the connected card schedules.
  std::chrono::milliseconds newKeysCheckDelay{1000};

  // A fresh controller on MainController::to().
  static std::shared_ptr<IndexController> create();

  void onFirstFrame() override;

  Task<void> initController();
  // Logs "updateMe()" and redraws; other screens call it before they return.
  void updateMe();

  // "Vorlix Client " and, with a current wallet, "(" + account title + ")".
  [[nodiscard]] std::string title() const;
  // The cards for the present state, in screen order. Building the
  // connected card schedules the new-codes check.
  [[nodiscard]] std::vector<IndexCard> cards();
  // The title-bar menu, in menu order.
  [[nodiscard]] std::vector<IndexMenuEntry> menuItems() const;
  // "Erstellt am <date> - zulätzt verwendet <date>" of a stored wallet.
  [[nodiscard]] static std::string walletRowSubtitle(const Wallet& wallet,
                                                     const std::string& locale = "");

  // Runs the action of a card (its button or the card itself).
  Task<void> onCardAction(IndexCardKind kind);
  // The title-bar menu; "Moderator" goes through setModeratorTools.
  Task<void> handleMenuClick(IndexMenuItem item);
  // Nothing changes without an open wallet.
  void setModeratorTools(bool value);

  Task<void> goToCreateWallet();
  Task<void> goToImportWallet();
  Task<void> onWalletChoose(std::shared_ptr<Wallet> wallet);
  Task<void> _onWalletDecrypted(std::shared_ptr<Wallet> wallet);
  Task<void> _connectToServer(std::shared_ptr<VotingServer> server);
  Task<void> _checkUsersPubKeyOnServer();
  Task<void> goToServerPage();
  Task<void> goToServerUserManagerPage();
  Task<void> goToIdPage();
  Task<void> goToModeratorPage();
  Task<void> goToAppUpdatePage();
  Task<void> goToInfoPage();

  [[nodiscard]] bool isServerModerator() const;
  // Logs the reason as a warning when it answers false.
  [[nodiscard]] bool allowCheckForNewKeys() const;
  void triggerCheckForNewKeys();
  Task<void> checkForNewKeys();

  // "Schlüsselbund sperren".
  Task<void> forgetKey();
  // "trennen".
  void forgetServer();
  // The delete dialog; deletes on "Löschen".
  Task<void> deleteWallet();
  Task<void> exportWallet();

 private:
  Task<void> _runUpdateCheck();
  // An OK dialog: what failed, then the detail when there is one.
  Task<void> _showFailure(std::string what, std::string detail);
  static Task<void> _checkForNewKeysLater(std::weak_ptr<IndexController> weak,
                                          std::chrono::milliseconds delay);
  [[nodiscard]] bool _walletOpen() const;
  [[nodiscard]] bool _walletMenuEnabled() const;
  [[nodiscard]] std::string _accountTitle() const;
};

}  // namespace vorlix

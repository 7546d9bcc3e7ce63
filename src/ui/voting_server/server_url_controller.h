#pragma once
// The server screen: the access-code card (not working yet) and the list of
// servers to connect to, the wallet's own first, then those the directory
// offers that the wallet does not hold. Tapping an entry asks that server
// for its details and makes it the current server.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/voting_server.h"
#include "ui/screen_controller.h"
#include "utils/text_input.h"

namespace vorlix {

class MainController;

class ServerUrlController : public Screen<ServerUrlController> {
 public:
  static constexpr const char* kTitle = "Mit Server verbinden";
  static constexpr const char* kAccessCodeText =
      "Wenn Du einen Zugangscode bekommen hast, trage ihn hier ein und klicke auf „Weiter“:";
  static constexpr const char* kAccessCodeLabel = "Zugangscode";
  static constexpr const char* kContinue = "Weiter";
  static constexpr const char* kChooseServer =
      "Oder wähle den Server aus, mit dem Du arbeiten möchtest";

  std::vector<std::shared_ptr<VotingServer>> servers;
  // The last exchange: busy flag and error message of the screen.
  ServerResponse response;
  TextInput accessCodeController;
  std::shared_ptr<MainController> mainController;
  // Set once the first list has been built.
  bool listBuilt = false;
  // Why the directory's servers are missing from the list, until it loads.
  std::optional<std::string> listFailure;

  // A fresh controller on MainController::to().
  static std::shared_ptr<ServerUrlController> create();

  void onFirstFrame() override;
  bool onWillPop() override { return true; }

  // Clears the error and builds the list.
  Task<void> initController();
  Task<void> _createServerList();
  // "Erneut versuchen": builds the list again under the loading cover.
  Task<void> retryList();
  // Connects to the entry's server; see connectToServer.
  Task<void> checkServer(std::shared_ptr<VotingServer> server);

  // The name, and for the wallet's own entries "\nAccounts: " and their number.
  [[nodiscard]] static std::string entryTitle(const VotingServer& server);

 protected:
  void wipeInput() override { accessCodeController.wipe(); }
};

}  // namespace vorlix

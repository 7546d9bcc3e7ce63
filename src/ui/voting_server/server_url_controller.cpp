#include "ui/voting_server/server_url_controller.h"

#include <chrono>

#include "app/main_controller.h"
#include "ui/home/index_controller.h"
#include "ui/server_user_manager/server_user_manager_controller.h"
#include "ui/voting_server/server_connection.h"
#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "ServerUrlController";
constexpr std::chrono::milliseconds kSaveFailedDuration{6000};

}  // namespace

std::shared_ptr<ServerUrlController> ServerUrlController::create() {
  auto controller = std::make_shared<ServerUrlController>();
  controller->mainController = MainController::to();
  return controller;
}

void ServerUrlController::onFirstFrame() { run(initController()); }

Task<void> ServerUrlController::initController() {
  response.setErrorMessage(std::nullopt);
  co_await _createServerList();
  listBuilt = true;
  updateMe();
}

Task<void> ServerUrlController::_createServerList() {
  servers.clear();
  ServerDirectory directory = co_await VotingServer::createServerListFromAssetUrl();
  // The list is built anew from the wallet as it is now, after the wait.
  servers.clear();
  std::shared_ptr<Wallet> wallet = mainController ? mainController->wallet : nullptr;
  if (wallet) {
    for (const auto& entry : wallet->servers) {
      if (entry) servers.push_back(entry);
    }
  }
  for (VotingServer& listed : directory.servers) {
    if (wallet && wallet->getServerByIdHash(listed.idHashCode())) continue;
    servers.push_back(std::make_shared<VotingServer>(std::move(listed)));
  }
  // Without the directory the wallet's servers are still offered; the
  // person learns why the others are missing and may ask again.
  listFailure = directory.error;
  if (directory.error) response.setErrorMessage(*directory.error);
}

Task<void> ServerUrlController::retryList() {
  if (response.isBusy) co_return;
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  co_await _createServerList();
  response.isBusy = false;
  listBuilt = true;
  updateMe();
}

std::string ServerUrlController::entryTitle(const VotingServer& server) {
  if (server.fromServerList) return server.name;
  return server.name + "\nAccounts: " + std::to_string(server.accounts.size());
}

Task<void> ServerUrlController::checkServer(std::shared_ptr<VotingServer> server) {
  Log::d(kTag, "checkServerUrl()");
  if (!server || response.isBusy) co_return;
  response = ServerResponse();
  response.isBusy = true;
  updateMe();

  std::shared_ptr<Wallet> wallet = mainController ? mainController->wallet : nullptr;
  if (!wallet || !wallet->account) {
    response.isBusy = false;
    response.setErrorMessage("Kein Schlüsselbund geöffnet.");
    updateMe();
    co_return;
  }
  // A fresh record with the address only: what the server now says about
  // itself decides which wallet entry it is.
  VotingServer fresh;
  fresh.url = server->url;
  const std::shared_ptr<const Account> account = wallet->account;
  ServerResponse answer = co_await fresh.getServerInfo(account.get());
  answer.isBusy = false;
  response = std::move(answer);
  // An error keeps the status 200: the error decides, not the status.
  if (response.hasError() || mainController->wallet != wallet) {
    if (!response.hasError()) response.setErrorMessage("Der Schlüsselbund wurde gesperrt.");
    updateMe();
    co_return;
  }
  ServerConnection connected = connectToServer(*mainController, fresh.url, response);
  if (!connected.server) {
    response.setErrorMessage(VotingServer::kWrongServer);
    updateMe();
    co_return;
  }
  // Connected all the same; the screen closes, so the window tells.
  if (!connected.saved) {
    if (Window* shown = window())
      shown->showMessage(std::string(MainController::kSaveFailed) + "\n" + connected.saved.error,
                         kSaveFailedDuration);
  }

  if (!wallet->account->userId) {
    if (auto home = IndexController::to()) home->updateMe();
    co_await openAbove(ServerUserManagerController::create());
    // Registered or not, the person starts again from a fresh home screen.
    if (Window* shown = window()) shown->backToHome();
  } else if (Window* shown = window()) {
    shown->close(*this);
  }
  updateMe();
}

}  // namespace vorlix

#include "ui/voting/voting_list_controller.h"

#include <utility>

namespace vorlix {

std::shared_ptr<VotingListController> VotingListController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingServer> server, VotingEvent event,
    bool previewOnly) {
  auto controller = std::make_shared<VotingListController>();
  controller->account = std::move(account);
  controller->server = std::move(server);
  controller->event = std::move(event);
  controller->previewOnly = previewOnly;
  return controller;
}

std::string VotingListController::titlePrefix() const { return previewOnly ? "[Vorschau] " : ""; }

}  // namespace vorlix

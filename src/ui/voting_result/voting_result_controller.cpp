#include "ui/voting_result/voting_result_controller.h"

#include <chrono>
#include <utility>

#include "ui/files/launch_url.h"
#include "ui/window.h"

namespace vorlix {

std::shared_ptr<VotingResultController> VotingResultController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingServer> server, Voting voting,
    VotingEvent event) {
  auto controller = std::make_shared<VotingResultController>();
  controller->account = std::move(account);
  controller->server = std::move(server);
  controller->voting = std::move(voting);
  controller->event = std::move(event);
  return controller;
}

std::string VotingResultController::participantsLine() const {
  return "Abgegebene Stimmzettel: " + std::to_string(voting.votingResult.participants);
}

std::string VotingResultController::invalidLine() const {
  return "Ungültige Stimmzettel: " + std::to_string(voting.votingResult.invalid);
}

std::vector<OptionResult> VotingResultController::optionResults() const {
  std::vector<OptionResult> results;
  results.reserve(voting.options.size());
  for (const VotingOption& option : voting.options) results.push_back(optionResult(voting, option));
  return results;
}

void VotingResultController::openLink(const std::string& url) {
  Window* shown = window();
  if (!shown) return;
  if (auto error = launchURL(*shown, url)) shown->showMessage(*error, std::chrono::seconds(4));
}

}  // namespace vorlix

/*
 * Builds the result screen's data once, at creation. create fills the fields and calls
 * computeFigures. computeFigures turns the voting's stored result into one OptionResult per
 * option. If any sum or option figure cannot be computed, it leaves no figures and sets the
 * unreadable-result message instead. The two summary lines read their counts straight from the
 * voting record, and openLink hands an address to the window's launcher.
 */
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
  // Must come after the assignments, since computeFigures reads the voting.
  controller->computeFigures();
  return controller;
}

std::string VotingResultController::participantsLine() const {
  return "Abgegebene Stimmzettel: " + std::to_string(voting.votingResult.participants);
}

std::string VotingResultController::invalidLine() const {
  return "Ungültige Stimmzettel: " + std::to_string(voting.votingResult.invalid);
}

void VotingResultController::computeFigures() {
  _figures.clear();
  _resultError.reset();
  const VotingResult& result = voting.votingResult;
  // One sum that does not fit makes the whole result unreadable: figures
  // that are partly right would be taken for right.
  if (!result.figuresFit()) {
    _resultError = kUnreadableResult;
    return;
  }
  // Computed once, so that every option is measured against the same highest count.
  const int64_t highest = result.highestOptionCount();
  _figures.reserve(voting.options.size());
  for (const VotingOption& option : voting.options) {
    std::optional<OptionResult> figures = optionResult(voting, option, highest);
    if (!figures) {
      // Figures already pushed are dropped: the list is either complete or empty, never partly
      // filled.
      _figures.clear();
      _resultError = kUnreadableResult;
      return;
    }
    _figures.push_back(std::move(*figures));
  }
}

void VotingResultController::openLink(const std::string& url) {
  Window* shown = window();
  // Without a shown window there is nowhere to report a failed launch, so nothing is opened.
  if (!shown) return;
  if (auto error = launchURL(*shown, url)) shown->showMessage(*error, std::chrono::seconds(4));
}

}  // namespace vorlix

/*
 * Loads the votings of one event and splits them into an open and an ended list of shared records.
 * `refreshList` asks the event for its list and applies the answer to `event.votings`; only when
 * that works does `sortVotings` copy each voting into a fresh shared record. `onGoToVoting` hands
 * the chosen record to the ballot or result screen. The ballot screen edits that same record, so
 * choices survive reopening the ballot until a reload replaces the records.
 */
#include "ui/voting/voting_list_controller.h"

#include <chrono>
#include <utility>

#include "ui/list_failure.h"
#include "ui/voting/voting_controller.h"
#include "ui/voting_result/voting_result_controller.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "VotingListController";

}  // namespace

std::shared_ptr<VotingListController> VotingListController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingServer> server, VotingEvent event,
    bool previewOnly) {
  auto controller = std::make_shared<VotingListController>();
  controller->account = std::move(account);
  controller->server = std::move(server);
  controller->event = std::move(event);
  controller->previewOnly = previewOnly;
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  // The creation time in milliseconds makes the scroll key differ from one opening of the list to
  // the next.
  controller->scrollBodyKey = "voting_list;" + std::to_string(now.count());
  return controller;
}

std::string VotingListController::titlePrefix() const { return previewOnly ? "[Vorschau] " : ""; }

void VotingListController::onFirstFrame() {
  Log::d(kTag, "onPostFrameCallback");
  run(refreshList());
}

Task<void> VotingListController::refreshList() {
  // A call while a request runs returns at once.
  if (response.isBusy) co_return;
  response = ServerResponse();
  response.isBusy = true;
  updateMe();

  ServerResponse answer;
  if (server) {
    answer = co_await event.sVotingListRequest(*server, account.get());
  } else {
    // Without a server the answer carries an error and takes the failure path below.
    answer.setErrorMessage("Kein Server gewählt.");
  }
  answer.isBusy = false;
  // Cleared before reading, so a failed or unreadable answer leaves both lists empty.
  activeVotings.clear();
  endedVotings.clear();
  // `applyVotingList` runs only for an OK answer without error.
  const bool read = answer.isOk() && !answer.hasError() && event.applyVotingList(answer);
  if (read) {
    loadFailure.reset();
    sortVotings();
  } else {
    loadFailure = listFailure(kLoadFailed, answer);
    // When `listFailure` yields nothing, the bare headline with a full stop is used.
    if (!loadFailure) loadFailure = std::string(kLoadFailed) + ".";
  }
  response = std::move(answer);
  // Set after failures as well, so the page stops waiting for the first answer.
  listLoaded = true;
  updateMe();
}

void VotingListController::sortVotings() {
  // A loaded list starts with fresh records and empty ballots.
  activeVotings.clear();
  endedVotings.clear();
  for (const Voting& voting : event.votings) {
    if (isEnded(voting)) {
      endedVotings.push_back(std::make_shared<Voting>(voting));
    } else if (previewOnly || voting.status == "open") {
      activeVotings.push_back(std::make_shared<Voting>(voting));
    }
  }
  Log::d(kTag, "openList: " + std::to_string(activeVotings.size()));
  Log::d(kTag, "closedList: " + std::to_string(endedVotings.size()));
}

bool VotingListController::isEnded(const Voting& voting) {
  return voting.status == "closed" || voting.status == "finished";
}

bool VotingListController::isVoted(const Voting& voting) const {
  return account && voting.hasId() && account->isVoted(*voting.id);
}

Task<void> VotingListController::onGoToVoting(std::shared_ptr<Voting> voting) {
  if (!voting) co_return;
  // The opened voting is highlighted right away, before its screen shows.
  lastVoting = voting;
  updateMe();
  if (isEnded(*voting)) {
    // The results screen gets a copy of the record, the ballot screen the shared record itself.
    co_await openAbove(VotingResultController::create(account, server, *voting, event));
  } else {
    co_await openAbove(VotingController::create(account, previewOnly, server, voting, event));
  }
  // Redraws after the opened screen closes, so the voted state and the ballot are current.
  updateMe();
}

}  // namespace vorlix

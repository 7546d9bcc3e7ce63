#pragma once
// The votings of one event: the open ones to answer and the ended ones to
// read the results of. The list holds each voting as a shared record, so the
// ballot filled in on the ballot screen stays with the voting while the list
// is shown, also when the ballot screen is closed and opened again; a reload
// of the list starts with fresh records and empty ballots.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/screen_controller.h"

namespace vorlix {

class VotingListController : public Screen<VotingListController> {
 public:
  static constexpr const char* kActiveHeadline = "Aktive Abstimmungen";
  static constexpr const char* kEndedHeadline = "Beendete Abstimmungen";
  static constexpr const char* kEmptyText = "Zur Zeit sind keine Abstimmungen vorhanden";
  static constexpr const char* kLoadFailed = "Die Abstimmungen konnten nicht geladen werden";

  // The participant's event account; none when the event was entered without one.
  std::shared_ptr<Account> account;
  std::shared_ptr<VotingServer> server;
  VotingEvent event;
  bool previewOnly = false;
  // The last list request: busy flag and error message of the screen.
  ServerResponse response;
  // The voting opened last; its row is highlighted.
  std::shared_ptr<Voting> lastVoting;
  // Identifies the scrolling body of this opening of the list.
  std::string scrollBodyKey;
  std::vector<std::shared_ptr<Voting>> activeVotings;
  std::vector<std::shared_ptr<Voting>> endedVotings;
  // The first list request has finished.
  bool listLoaded = false;
  // Why the list is empty after a request that failed or could not be
  // read, until it is loaded again.
  std::optional<std::string> loadFailure;

  // The list of the event on the server, answered as account (or by nobody).
  static std::shared_ptr<VotingListController> create(std::shared_ptr<Account> account,
                                                      std::shared_ptr<VotingServer> server,
                                                      VotingEvent event, bool previewOnly = false);

  // "[Vorschau] " in preview mode, else "".
  [[nodiscard]] std::string titlePrefix() const;
  [[nodiscard]] std::string title() const { return titlePrefix() + event.name; }

  void onFirstFrame() override;
  // Loads the votings again. One request at a time; after a request that
  // failed or could not be read no voting is listed (rows from an earlier
  // answer would look current): the error and loadFailure are shown.
  Task<void> refreshList();
  // Whether the account has sent a ballot for this voting.
  [[nodiscard]] bool isVoted(const Voting& voting) const;
  // Opens the ballot screen of an active voting or the results of an ended
  // one; redraws when that screen closes.
  Task<void> onGoToVoting(std::shared_ptr<Voting> voting);

  // Both lists of a loaded list are empty: the empty card is shown.
  [[nodiscard]] bool showsEmptyCard() const {
    return listLoaded && !loadFailure && activeVotings.empty() && endedVotings.empty();
  }
  // A voting whose results are shown rather than a ballot.
  [[nodiscard]] static bool isEnded(const Voting& voting);

 private:
  // Sorts the event's votings into the two lists, as fresh records.
  void sortVotings();
};

}  // namespace vorlix

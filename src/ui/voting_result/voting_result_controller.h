#pragma once
// The results screen of one voting: the summary of the ballots and the
// figures of every option. It shows the result the voting record carries
// and sends no request of its own; a voting not yet counted shows zeros.

#include <memory>
#include <string>
#include <vector>

#include "objects/account.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/screen_controller.h"
#include "ui/voting_result/option_result.h"

namespace vorlix {

class VotingResultController : public Screen<VotingResultController> {
 public:
  static constexpr const char* kSummaryTitle = "Zusammenfassung der Auswertung";

  // Kept for the screens opened from here; the figures need only the voting.
  std::shared_ptr<Account> account;
  std::shared_ptr<VotingServer> server;
  Voting voting;
  VotingEvent event;

  static std::shared_ptr<VotingResultController> create(std::shared_ptr<Account> account,
                                                        std::shared_ptr<VotingServer> server,
                                                        Voting voting, VotingEvent event);

  [[nodiscard]] const std::string& title() const { return voting.title; }
  // "Abgegebene Stimmzettel: " + ballots counted.
  [[nodiscard]] std::string participantsLine() const;
  // "Ungültige Stimmzettel: " + ballots counted as invalid.
  [[nodiscard]] std::string invalidLine() const;
  // One entry per option, in the voting's option order.
  [[nodiscard]] std::vector<OptionResult> optionResults() const;

  // Opens a link of an option's description in the system's browser or
  // mail program; an address that cannot be opened is reported at the
  // bottom of the window.
  void openLink(const std::string& url);
};

}  // namespace vorlix

#pragma once
// The results screen of one voting: the summary of the ballots and the
// figures of every option. It shows the result the voting record carries
// and sends no request of its own; a voting not yet counted shows zeros.

#include <memory>
#include <optional>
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
  static constexpr const char* kUnreadableResult =
      "Das Ergebnis kann nicht angezeigt werden: Die Stimmenzahlen des Servers sind zu groß, "
      "um sie zusammenzurechnen.";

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
  // One entry per option, in the voting's option order; none at all when
  // the result cannot be read.
  [[nodiscard]] const std::vector<OptionResult>& optionResults() const { return _figures; }
  // Why no figures are shown: a sum of the server's counts would overflow,
  // so every figure computed from them could be wrong. None otherwise.
  [[nodiscard]] const std::optional<std::string>& resultError() const { return _resultError; }

  // Opens a link of an option's description in the system's browser or
  // mail program; an address that cannot be opened is reported at the
  // bottom of the window.
  void openLink(const std::string& url);

 private:
  // The voting does not change while the screen is shown: its figures are
  // computed once.
  void computeFigures();

  std::vector<OptionResult> _figures;
  std::optional<std::string> _resultError;
};

}  // namespace vorlix

#pragma once
// The ballot screen of one voting: one card per option with the input of the
// voting type, and the send button. The ballot is the voting record's own
// `votes`, shared with the voting list, so it survives closing and reopening
// this screen while the list keeps its records.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "ui/screen_controller.h"
#include "ui/voting/voting_input.h"

namespace vorlix {

class Account;
class MainController;
class VotingServer;

class VotingController : public Screen<VotingController> {
 public:
  static constexpr const char* kIncompleteQuestion =
      "Du hast nicht alle Abstimmungen bewertet.\n\nMöchtest Du die Anstimmung dennoch "
      "abschicken?";
  static constexpr const char* kPreviewNotice =
      "In der Abstimmungs-Vorschau werden keine Daten an der Server gesendet";
  static constexpr const char* kLeaveTitle = "Stimmzettel noch nicht gesendet";
  static constexpr const char* kLeaveQuestion =
      "Möchtest Du den Stimmzettel jetzt absenden?\n Wenn Du dies nicht tust, wird Deine Stimme "
      "nicht mitgezählt.\n Du kannst den Stimmzettel auch nach dem Absenden noch ändern und "
      "erneut absenden, falls Du Deine Meinung ändertst.";
  static constexpr const char* kLeaveSend = "Absenden";
  static constexpr const char* kLeaveDontSend = "Nicht absenden";
  static constexpr const char* kLimitNotice =
      "Anzahl der Optionen überschritten. \n\nMaximale Anzahl: ";
  static constexpr const char* kEmptyBallotNotice =
      "Ein leerer Stimmzettel kann nicht abgegeben werden. Deine zuvor abgegebene Stimme bleibt "
      "gültig.";
  static constexpr const char* kStillSending =
      "Der Stimmzettel wird gerade gesendet. Bitte warte auf die Antwort des Servers.";

  // How a send ended.
  enum class SendOutcome {
    sent,      // accepted; recorded on the account, the screen closed
    declined,  // the person stopped at a question, or preview mode
    failed,    // refused or not answered; the error is shown, the ballot kept
  };

  std::shared_ptr<MainController> mainController;
  // The last exchange: busy flag and error message of the screen.
  ServerResponse response;
  std::shared_ptr<VotingServer> server;
  // The event account that signs the ballot; none: the voting is only shown.
  std::shared_ptr<Account> account;
  // The list's record of the voting; its `votes` is the ballot.
  std::shared_ptr<Voting> voting;
  VotingEvent votingEvent;
  bool previewOnly = false;
  // The ballot was changed since the screen opened.
  bool votesChanged = false;
  // The option chosen in a single-choice voting (drives the radio buttons).
  std::string singleChoiceId;
  // Where the screen is shown; the page keeps it up to date.
  ScreenShape screenShape;

  static std::shared_ptr<VotingController> create(std::shared_ptr<Account> account,
                                                  bool previewOnly,
                                                  std::shared_ptr<VotingServer> server,
                                                  std::shared_ptr<Voting> voting,
                                                  VotingEvent event);

  [[nodiscard]] std::string titlePrefix() const { return previewOnly ? "[Vorschau] " : ""; }
  [[nodiscard]] std::string title() const;

  // Completes the options from the server when the voting has none yet.
  void onFirstFrame() override;
  Task<void> initDetailsRequest();

  [[nodiscard]] int requestedVotesCount() const;
  [[nodiscard]] const std::vector<Vote>& votes() const { return voting->votes; }
  [[nodiscard]] bool allowSubmit() const { return !voting->votes.empty(); }
  // There is an account to send with.
  [[nodiscard]] bool canSend() const { return account != nullptr; }
  // "Abstimmen (n von N)".
  [[nodiscard]] std::string sendButtonLabel() const;

  [[nodiscard]] bool isVoted(const std::string& optionId) const;
  [[nodiscard]] const Vote* getVote(const std::string& optionId) const;
  [[nodiscard]] std::optional<int64_t> getVoteValue(const std::string& optionId) const;

  // The ballot operations take the option id by value: a caller may hand in
  // an id that lives in this controller's own state (the pop-up's option, a
  // ballot entry), which the operation changes.
  void setVotingValued(std::string optionId, int64_t value);
  void setVotingSingleChoice(std::string optionId);
  // False when the type's limit of choices is reached.
  bool setVotingMultiple(std::string optionId, bool selected);
  // A tick or untick of a check box: over the limit, the notice is shown.
  Task<void> onMultipleChoiceToggled(std::string optionId, bool selected);

  [[nodiscard]] bool hasSpaceForLongButtonsList() const {
    return screenShape.hasSpaceForLongButtonsList();
  }
  [[nodiscard]] OptionInput optionInput(const VotingOption& option) const;
  [[nodiscard]] std::optional<VotePopupLayout> votePopup(const VotingOption& option) const;

  // The vote pop-up of one option (consensus-5 and consensus-10); the page
  // draws it over the ballot while popupOptionId is set.
  std::optional<std::string> popupOptionId;
  void goToVotePopupPage(std::string optionId);
  // A value chosen in the pop-up: taken into the ballot, the pop-up closes.
  // The id is a copy: the page passes the pop-up's own, which closing resets.
  void onPopupValue(std::string optionId, int64_t value);
  // The background, Escape: closes without changing the ballot.
  void closeVotePopup();
  // The option the pop-up is open for; null when none.
  [[nodiscard]] const VotingOption* popupOption() const;

  // "Mehr Infos" and other links of option texts, through the window's
  // checked URL opener.
  void openLink(const std::string& url);

  // Sends the ballot, after the incomplete-ballot question where it applies.
  Task<SendOutcome> sendVotes();
  Task<void> onSendPressed();
  // The incomplete-ballot question; true: send anyway.
  Task<bool> askSendVotes();
  Task<void> previewOnlyMessage();

  // The back action. With an unsent change it answers "not yet", asks
  // whether to send, and closes the screen afterwards; a failed send keeps
  // the screen open with its error. A changed ballot that was emptied cannot
  // be sent: leaving says so when an earlier ballot stays on the server.
  // While a ballot is on its way the screen stays: its outcome is shown here.
  bool onWillPop() override;
  // Whether leaving asks first.
  [[nodiscard]] bool asksBeforeLeaving() const { return votesChanged && !previewOnly && account; }
  // A ballot is on its way to the server.
  [[nodiscard]] bool isSending() const { return _sending; }

 private:
  Task<void> _leaveAfterQuestion();
  void _closeScreen();
  bool _leaving = false;
  bool _sending = false;
};

}  // namespace vorlix

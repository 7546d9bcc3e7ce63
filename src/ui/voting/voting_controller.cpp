/*
 * Drives the ballot screen of one voting. `create` ties the controller to a shared voting record,
 * and `onFirstFrame` fetches any missing options; the `setVoting*` methods edit that record's
 * `votes` and set `votesChanged`. Drawing of each option is left to the free functions
 * `optionInput` and `votePopupLayout`, fed with `singleChoiceId` and `screenShape`. `sendVotes`
 * sends the ballot, records it on the account, saves the wallet through the main controller and
 * closes the screen. `onWillPop` keeps the screen while a send runs and, with unsent changes,
 * hands over to `_leaveAfterQuestion`, which asks and may send before closing. `response` holds
 * the busy flag and error of whichever exchange ran last.
 */
#include "ui/voting/voting_controller.h"

#include <chrono>
#include <utility>

#include "app/main_controller.h"
#include "objects/account.h"
#include "objects/voting_server.h"
#include "objects/voting_type.h"
#include "ui/files/launch_url.h"
#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "VotingController";
constexpr const char* kNoVotingData = "Die Antwort des Servers enthält keine Abstimmungsdaten.";
constexpr const char* kNoOptions = "Die Antwort des Servers enthält keine Optionen.";
constexpr const char* kRefused = "Der Stimmzettel wurde nicht angenommen.";

// Turns a flag into text for the debug log lines.
std::string yesNo(bool value) { return value ? "true" : "false"; }

}  // namespace

std::shared_ptr<VotingController> VotingController::create(std::shared_ptr<Account> account,
                                                           bool previewOnly,
                                                           std::shared_ptr<VotingServer> server,
                                                           std::shared_ptr<Voting> voting,
                                                           VotingEvent event) {
  auto controller = std::make_shared<VotingController>();
  controller->mainController = MainController::to();
  controller->account = std::move(account);
  controller->previewOnly = previewOnly;
  controller->server = std::move(server);
  // A null voting becomes an empty record, so every method below may dereference `voting` without
  // a check.
  controller->voting = voting ? std::move(voting) : std::make_shared<Voting>();
  controller->votingEvent = std::move(event);
  // What is shown chosen is what the ballot would send.
  const Voting& record = *controller->voting;
  // Only the ballot's first entry seeds the radio selection; an empty ballot leaves
  // `singleChoiceId` empty, which `optionInput` treats as nothing chosen.
  if (record.type == "single-choice" && !record.votes.empty())
    controller->singleChoiceId = record.votes.front().id;
  return controller;
}

std::string VotingController::title() const { return titlePrefix() + voting->title; }

// The details request runs as a task; its result reaches the page through `updateMe`.
void VotingController::onFirstFrame() { run(initDetailsRequest()); }

Task<void> VotingController::initDetailsRequest() {
  // The details are asked for whenever the options are missing: a voting
  // listed without them could never be answered. The participant asks
  // signed by the event account; without one the voting can still be looked
  // at, so it is asked for unsigned.
  if (!server || !voting->hasId()) co_return;
  // Skips the request only when options exist and the type asks for at least one entry; a voting
  // with options whose requested count is 0 is asked for again.
  if (!voting->options.empty() && requestedVotesCount() != 0) co_return;
  // Clears any earlier error and marks the screen busy before the await, so the exchange shows as
  // running.
  response = ServerResponse();
  response.isBusy = true;
  updateMe();

  // Two awaits rather than one over ?: – GCC 12 destroys the task that a
  // conditional operator yields inside a coroutine twice.
  ServerResponse answer;
  if (account) {
    answer = co_await voting->sVotingDetailRequestSigned(*server, *account, votingEvent);
  } else {
    answer = co_await voting->sVotingDetailRequest(*server, nullptr, votingEvent);
  }
  // The busy flag is cleared on the answer itself, so `response` ends not busy on every path,
  // errors included.
  answer.isBusy = false;
  if (answer.isOk() && !answer.hasError()) {
    // Both the raw "Voting-Data" map and the parsed `Voting` payload must be present; an "options"
    // entry that is not a list is an error even when the parsed record has options.
    const Map* data = answer.map().get("Voting-Data").map();
    const Voting* read = std::any_cast<Voting>(&answer.payload);
    if (!data || !read) {
      answer.setErrorMessage(kNoVotingData);
    } else if (!data->get("options").isList()) {
      answer.setErrorMessage(kNoOptions);
    } else {
      Log::d(kTag, "options: " + std::to_string(read->options.size()));
      // Only the options are copied into the shared record, so the ballot already in `votes` stays
      // untouched.
      voting->options = read->options;
    }
  }
  response = std::move(answer);
  updateMe();
}

int VotingController::requestedVotesCount() const { return vorlix::requestedVotesCount(*voting); }

// For example, 2 entries in a consensus voting of 5 options give "Abstimmen (2 von 5)".
std::string VotingController::sendButtonLabel() const {
  return "Abstimmen (" + std::to_string(voting->votes.size()) + " von " +
         std::to_string(requestedVotesCount()) + ")";
}

bool VotingController::isVoted(const std::string& optionId) const {
  // True for any ballot entry of the option, an abstention included, because an abstention is
  // stored as an entry with `Vote::kAbstention`.
  const bool result = voting->vote(optionId) != nullptr;
  Log::d(kTag, "isVoted; id:" + optionId + "; return -> " + yesNo(result));
  return result;
}

const Vote* VotingController::getVote(const std::string& optionId) const {
  return voting->vote(optionId);
}

std::optional<int64_t> VotingController::getVoteValue(const std::string& optionId) const {
  const Vote* vote = voting->vote(optionId);
  return vote ? std::optional<int64_t>(vote->value) : std::nullopt;
}

void VotingController::setVotingValued(std::string optionId, int64_t value) {
  voting->setVoteValued(optionId, value);
  // Marked as changed even when the value equals the one stored before.
  votesChanged = true;
  Log::d(kTag, "setVotingValued; id:" + optionId + "; vote:" + std::to_string(value));
  updateMe();
}

void VotingController::setVotingSingleChoice(std::string optionId) {
  voting->setVoteSingle(optionId);
  votesChanged = true;
  // The id is moved only after `setVoteSingle` has used it.
  singleChoiceId = std::move(optionId);
  updateMe();
}

bool VotingController::setVotingMultiple(std::string optionId, bool selected) {
  Log::d(kTag, "setVotingMultiple; id:" + optionId + "; vote:" + yesNo(selected));
  const bool accepted = voting->setVoteMulti(optionId, selected);
  // A refused change leaves `votesChanged` as it was, but the screen still redraws so the check
  // box shows the unchanged ballot.
  if (accepted) votesChanged = true;
  updateMe();
  return accepted;
}

Task<void> VotingController::onMultipleChoiceToggled(std::string optionId, bool selected) {
  // The notice appears only when the record refuses the change, and names the type's requested
  // count as the limit.
  if (setVotingMultiple(optionId, selected)) co_return;
  if (Window* shown = window())
    co_await shown->showOk(kLimitNotice + std::to_string(requestedVotesCount()), "", "ok");
}

OptionInput VotingController::optionInput(const VotingOption& option) const {
  return vorlix::optionInput(*voting, option, singleChoiceId, screenShape);
}

std::optional<VotePopupLayout> VotingController::votePopup(const VotingOption& option) const {
  return votePopupLayout(*voting, option, screenShape);
}

void VotingController::goToVotePopupPage(std::string optionId) {
  for (const VotingOption& option : voting->options) {
    // The pop-up opens only for an option of this voting whose type has a pop-up layout; any other
    // id changes nothing and does not redraw.
    if (option.id == optionId && votePopup(option)) {
      popupOptionId = optionId;
      updateMe();
      return;
    }
  }
}

void VotingController::onPopupValue(std::string optionId, int64_t value) {
  // Reset before `setVotingValued`, so its single `updateMe` draws the ballot without the pop-up.
  popupOptionId.reset();
  setVotingValued(std::move(optionId), value);
}

void VotingController::closeVotePopup() {
  // Closing when no pop-up is open neither changes state nor redraws.
  if (!popupOptionId) return;
  popupOptionId.reset();
  updateMe();
}

const VotingOption* VotingController::popupOption() const {
  if (!popupOptionId) return nullptr;
  // Looked up by id on every call; the pointer refers into `voting->options`, and the result is
  // null once the id is no longer among the options.
  for (const VotingOption& option : voting->options)
    if (option.id == *popupOptionId) return &option;
  return nullptr;
}

void VotingController::openLink(const std::string& url) {
  Window* shown = window();
  if (!shown) return;
  // Without a window the link is ignored; a launch error is shown for four seconds.
  if (auto error = launchURL(*shown, url)) shown->showMessage(*error, std::chrono::seconds(4));
}

Task<bool> VotingController::askSendVotes() {
  Window* shown = window();
  // Without a window the answer counts as "do not send".
  if (!shown) co_return false;
  OkCancelDialog dialog;
  dialog.message = kIncompleteQuestion;
  dialog.okLabel = "Ja";
  dialog.cancelLabel = "Nein";
  co_return co_await shown->showOkCancel(std::move(dialog));
}

Task<void> VotingController::previewOnlyMessage() {
  if (Window* shown = window()) co_await shown->showOk(kPreviewNotice, "", "ok");
}

Task<VotingController::SendOutcome> VotingController::sendVotes() {
  // Refuses while any exchange is busy (details or send), without account or server, and with an
  // empty ballot; `declined` adds no error to the screen.
  if (response.isBusy || !account || !server || voting->votes.empty())
    co_return SendOutcome::declined;
  // For example, 3 entries in a consensus voting of 5 options are incomplete and lead to the
  // question; multiple-choice types skip the question even below their limit.
  const bool complete = static_cast<int>(voting->votes.size()) == requestedVotesCount();
  if (!complete && !VotingType::isMultipleChoice(voting->type.value_or(""))) {
    if (!co_await askSendVotes()) co_return SendOutcome::declined;
  }
  // The preview check follows the question, so preview mode walks through the same question before
  // its notice.
  if (previewOnly) {
    co_await previewOnlyMessage();
    co_return SendOutcome::declined;
  }
  response = ServerResponse();
  response.isBusy = true;
  // `_sending` is set together with the busy flag so that `onWillPop` keeps the screen until the
  // answer arrives.
  _sending = true;
  updateMe();

  // The id the account records is read before the await.
  const std::string votingId = voting->id.value_or("");
  ServerResponse answer = co_await voting->sendBallot(*server, *account, votingEvent);
  _sending = false;
  answer.isBusy = false;
  response = std::move(answer);
  if (!response.isOk() || response.hasError()) {
    // A failed answer without a message gets the generic refusal text, so a failure is always
    // shown with an error.
    if (!response.hasError()) response.setErrorMessage(kRefused);
    updateMe();
    co_return SendOutcome::failed;
  }
  Log::d(kTag, "------- sendVotes: YES -------");
  account->saveVoted(votingId);
  // Reset after a sent ballot, so leaving no longer asks.
  votesChanged = false;
  if (mainController) {
    StoreResult saved = mainController->onWalletChanged(false);
    // A failed wallet save is logged and shown for six seconds, but the send still counts as sent
    // and the screen closes.
    if (!saved) {
      Log::e(kTag, "sendVotes: saving the wallet failed: " + saved.error);
      if (Window* shown = window())
        shown->showMessage(std::string(MainController::kSaveFailed) + "\n" + saved.error,
                           std::chrono::milliseconds(6000));
    }
  }
  _closeScreen();
  co_return SendOutcome::sent;
}

// The outcome is dropped; `sendVotes` has already shown any error.
Task<void> VotingController::onSendPressed() { (void)co_await sendVotes(); }

bool VotingController::onWillPop() {
  // Leaving now would hide the outcome: a refused ballot must be seen.
  if (_sending) {
    if (Window* shown = window()) shown->showMessage(kStillSending, std::chrono::seconds(4));
    return false;
  }
  // No change, preview mode or no account: the screen leaves at once.
  if (!asksBeforeLeaving()) return true;
  // The question is a dialog like any other: answer "not yet" now and
  // close once it was answered.
  if (!_leaving) run(_leaveAfterQuestion());
  return false;
}

Task<void> VotingController::_leaveAfterQuestion() {
  Window* shown = window();
  // Without a window nothing happens and `_leaving` stays false.
  if (!shown) co_return;
  _leaving = true;
  // An emptied ballot is never sent; the notice appears only when the account has recorded an
  // earlier ballot of this voting.
  if (voting->votes.empty()) {
    // Every choice was taken back: there is nothing to send, and the server
    // keeps a ballot sent before.
    if (voting->hasId() && account->isVoted(*voting->id))
      co_await shown->showOk(kEmptyBallotNotice, "", "ok");
    _leaving = false;
    _closeScreen();
    co_return;
  }
  OkCancelDialog dialog;
  dialog.title = kLeaveTitle;
  dialog.message = kLeaveQuestion;
  dialog.okLabel = kLeaveSend;
  dialog.cancelLabel = kLeaveDontSend;
  const bool send = co_await shown->showOkCancel(std::move(dialog));
  Log::d(kTag, "onWillPop; result:" + yesNo(send));
  SendOutcome outcome = SendOutcome::declined;
  // Sends only on the OK button; the cancel button leaves `outcome` as `declined`.
  if (send) outcome = co_await sendVotes();
  _leaving = false;
  // A sent ballot has closed the screen already; a failed one keeps it open
  // with the error, so the ballot is not lost. A send started meanwhile
  // shows its own outcome.
  if (outcome == SendOutcome::declined && !_sending) _closeScreen();
}

void VotingController::_closeScreen() {
  Log::d(kTag, "onClose()");
  // The window closes the screen given by this controller.
  if (Window* shown = window()) shown->close(*this);
}

}  // namespace vorlix

// The voting list and the ballot screen against the local server with its
// demo data: the event "Mitgliederversammlung" has one open voting of every
// type, and a participant takes part through a redeemed participation code.
// What the server stored is read from its database, so the test sees the
// ballot as it left the client.

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "async/run_sync.h"
#include "objects/wallet.h"
#include "registered_flow.h"
#include "support/tls_test_server.h"
#include "ui/voting/voting_controller.h"
#include "ui/voting/voting_list_controller.h"
#include "ui/voting_result/voting_result_controller.h"

namespace vorlix::test {
namespace {

using Outcome = VotingController::SendOutcome;
using Json = nlohmann::json;

// One step of filling in a ballot: a value, a radio choice or a tick. The
// option is named by its position ("0" is the first): the demo numbers the
// options of some votings and gives others UUIDs.
struct Step {
  enum class Kind { value, single, tick, untick } kind;
  std::string option;
  int64_t value = 0;
};
Step value(std::string option, int64_t v) { return {Step::Kind::value, std::move(option), v}; }
Step single(std::string option) { return {Step::Kind::single, std::move(option)}; }
Step tick(std::string option) { return {Step::Kind::tick, std::move(option)}; }
Step untick(std::string option) { return {Step::Kind::untick, std::move(option)}; }

class VotingFlow : public RegisteredFlowTest {
 public:
  void SetUp() override {
    RegisteredFlowTest::SetUp();
    if (HasFatalFailure()) return;
    const Json& assembly = demoEvent("Mitgliederversammlung");
    event.eventId = assembly["id"];
    event.name = assembly["name"];
    event.serverUrl = server->url;
    VotingCredentialResponse redeemed = runSync(wallet->requestVotingCredentialsFromLot(
        event, assembly["lotCodes"][0].get<std::string>(), server));
    ASSERT_EQ(redeemed.keySubmissionOk, true);
    account = wallet->accountForEvent(*server, event.eventId);
    ASSERT_NE(account, nullptr);
  }

  // Opens the voting list above the home screen and waits for its votings.
  std::shared_ptr<VotingListController> openList(bool preview = false) {
    list = VotingListController::create(account, server, event, preview);
    _listShown.emplace(window.open(list));
    waitIdle(*list);
    EXPECT_TRUE(list->listLoaded);
    return list;
  }

  template <class C>
  static void waitIdle(const C& screen) {
    for (int i = 0; i < 1000 && screen.response.isBusy; ++i) pump(10);
    EXPECT_FALSE(screen.response.isBusy);
  }

  // The listed voting of that type.
  std::shared_ptr<Voting> listed(const std::string& type) {
    for (const auto* votings : {&list->activeVotings, &list->endedVotings})
      for (const auto& voting : *votings)
        if (voting->type == type) return voting;
    ADD_FAILURE() << "no voting of type " << type;
    return std::make_shared<Voting>();
  }

  // Opens the ballot screen of a listed voting through the list.
  std::shared_ptr<VotingController> openBallot(const std::shared_ptr<Voting>& voting) {
    list->run(list->onGoToVoting(voting));
    auto ballot = std::dynamic_pointer_cast<VotingController>(window.top());
    EXPECT_NE(ballot, nullptr);
    if (ballot) waitIdle(*ballot);
    return ballot;
  }

  // The id of the option at that position ("0" is the first).
  static std::string idAt(const Voting& voting, const std::string& position) {
    const size_t index = std::stoul(position);
    if (index < voting.options.size()) return voting.options[index].id;
    ADD_FAILURE() << "no option at " << position;
    return position;
  }

  static void fill(VotingController& ballot, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      const std::string id = idAt(*ballot.voting, step.option);
      switch (step.kind) {
        case Step::Kind::value:
          ballot.setVotingValued(id, step.value);
          break;
        case Step::Kind::single:
          ballot.setVotingSingleChoice(id);
          break;
        case Step::Kind::tick:
          EXPECT_TRUE(ballot.setVotingMultiple(id, true));
          break;
        case Step::Kind::untick:
          EXPECT_TRUE(ballot.setVotingMultiple(id, false));
          break;
      }
    }
  }

  Outcome send(VotingController& ballot) {
    std::optional<Outcome> outcome;
    auto task = [&]() -> Task<void> { outcome = co_await ballot.sendVotes(); };
    ballot.run(task());
    for (int i = 0; i < 1000 && !outcome; ++i) pump(10);
    EXPECT_TRUE(outcome.has_value());
    return outcome.value_or(Outcome::failed);
  }

  // The ballot the server stored for this participant, as JSON text of its
  // entries; nothing when it stored none.
  [[nodiscard]] std::optional<Json> storedBallot(const Voting& voting) const {
    const std::string file = (local->dataDir() / "vorlix-devserver.sqlite").string();
    sqlite3* db = nullptr;
    std::optional<Json> result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, "SELECT votes FROM ballots WHERE voting_id = ? AND participant_id = ?",
                         -1, &statement, nullptr);
      const std::string votingId = voting.id.value_or("");
      const std::string participant = account->userId.value_or("");
      sqlite3_bind_text(statement, 1, votingId.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(statement, 2, participant.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(statement) == SQLITE_ROW)
        result = Json::parse(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
  }

  // The stored entries of a ballot, the options named by position.
  static Json entries(const Voting& voting,
                      const std::vector<std::pair<std::string, int64_t>>& votes) {
    Json list = Json::array();
    for (const auto& [position, vote] : votes)
      list.push_back({{"id", idAt(voting, position)}, {"vote", vote}});
    return list;
  }

  [[nodiscard]] bool walletStoredVoted(const Voting& voting) const {
    const std::string text = mc->getYamlWallet(wallet->walledId()).value_or("");
    return text.find(*voting.id) != std::string::npos;
  }

  std::shared_ptr<Account> account;
  VotingEvent event;
  std::shared_ptr<VotingListController> list;

 private:
  std::optional<Task<std::any>> _listShown;
};

TEST_F(VotingFlow, TheListShowsTheOpenVotingsOfEveryTypeAndPreviewAlsoThePreparedOnes) {
  openList();
  EXPECT_FALSE(list->response.hasError());
  EXPECT_EQ(list->title(), "Mitgliederversammlung");
  EXPECT_EQ(list->activeVotings.size(), 9u);
  EXPECT_TRUE(list->endedVotings.empty());
  for (const auto& voting : list->activeVotings) EXPECT_EQ(voting->status, "open");
  EXPECT_FALSE(list->showsEmptyCard());
  EXPECT_EQ(list->scrollBodyKey.rfind("voting_list;", 0), 0u);

  // An ended voting opens its results, an open one the ballot screen; the
  // list highlights the one opened last.
  auto ended = std::make_shared<Voting>(*list->activeVotings[0]);
  ended->status = "closed";
  list->run(list->onGoToVoting(ended));
  EXPECT_NE(std::dynamic_pointer_cast<VotingResultController>(window.top()), nullptr);
  EXPECT_EQ(list->lastVoting, ended);
  window.goBack();
  list->run(list->onGoToVoting(list->activeVotings[1]));
  EXPECT_NE(std::dynamic_pointer_cast<VotingController>(window.top()), nullptr);
  EXPECT_EQ(list->lastVoting, list->activeVotings[1]);
  window.goBack();

  auto preview = VotingListController::create(account, server, event, true);
  std::optional<Task<std::any>> shown(window.open(preview));
  waitIdle(*preview);
  EXPECT_EQ(preview->title(), "[Vorschau] Mitgliederversammlung");
  EXPECT_EQ(preview->activeVotings.size(), 18u) << "prepared votings are listed too";
}

// One complete ballot per type: what the server stored is what the table of
// values says, in the order first answered, a changed answer in place.
TEST_F(VotingFlow, ACompleteBallotOfEveryTypeIsStoredAsFilledIn) {
  const struct {
    const char* type;
    std::vector<Step> steps;
    std::vector<std::pair<std::string, int64_t>> stored;
  } cases[] = {
      {"yes-no-rating",
       {value("1", 1), value("0", 0), value("2", -100), value("1", 0)},
       {{"1", 0}, {"0", 0}, {"2", -100}}},
      {"consensus-3",
       {value("0", 2), value("1", 0), value("2", -100)},
       {{"0", 2}, {"1", 0}, {"2", -100}}},
      {"consensus-5",
       {value("2", 4), value("0", 1), value("1", -100)},
       {{"2", 4}, {"0", 1}, {"1", -100}}},
      {"consensus-10",
       {value("0", 10), value("1", 3), value("2", -100), value("1", 7)},
       {{"0", 10}, {"1", 7}, {"2", -100}}},
      {"single-choice", {single("0"), single("3")}, {{"3", 1}}},
      {"multiple-choice-2", {tick("4"), tick("1")}, {{"4", 1}, {"1", 1}}},
      {"multiple-choice-3", {tick("0"), tick("1"), tick("2"), untick("1")}, {{"0", 1}, {"2", 1}}},
      {"multiple-choice-4",
       {tick("0"), tick("1"), tick("2"), tick("3")},
       {{"0", 1}, {"1", 1}, {"2", 1}, {"3", 1}}},
      {"multiple-choice-all",
       {tick("0"), tick("1"), tick("2"), tick("3"), tick("4")},
       {{"0", 1}, {"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}}},
  };
  openList();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto voting = listed(c.type);
    auto ballot = openBallot(voting);
    ASSERT_NE(ballot, nullptr);
    EXPECT_FALSE(ballot->allowSubmit());
    fill(*ballot, c.steps);
    EXPECT_TRUE(ballot->votesChanged);
    EXPECT_EQ(ballot->sendButtonLabel(), "Abstimmen (" + std::to_string(c.stored.size()) + " von " +
                                             std::to_string(ballot->requestedVotesCount()) + ")");

    EXPECT_EQ(send(*ballot), Outcome::sent);
    EXPECT_TRUE(window.okCancelDialogs.empty()) << "a complete ballot asks nothing";
    EXPECT_EQ(window.top(), list) << "the ballot screen closed, the list stays";
    EXPECT_EQ(storedBallot(*voting), entries(*voting, c.stored));
    EXPECT_TRUE(list->isVoted(*voting));
    EXPECT_TRUE(walletStoredVoted(*voting)) << "the wallet was saved with the voted mark";
  }
}

TEST_F(VotingFlow, AnIncompleteBallotAsksFirstButAMultipleChoiceOneDoesNot) {
  const struct {
    const char* type;
    std::vector<Step> steps;
    bool asks;
  } cases[] = {
      {"consensus-5", {value("0", 1), value("1", 2)}, true},
      {"yes-no-rating", {value("0", 1)}, true},
      {"consensus-10", {value("2", -100)}, true},
      {"multiple-choice-3", {tick("1")}, false},
  };
  openList();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto voting = listed(c.type);
    auto ballot = openBallot(voting);
    ASSERT_NE(ballot, nullptr);
    fill(*ballot, c.steps);
    window.okCancelDialogs.clear();
    if (c.asks) {
      window.okCancelAnswers = {false};
      EXPECT_EQ(send(*ballot), Outcome::declined);
      ASSERT_EQ(window.okCancelDialogs.size(), 1u);
      EXPECT_EQ(window.okCancelDialogs[0].message, VotingController::kIncompleteQuestion);
      EXPECT_EQ(window.okCancelDialogs[0].okLabel, "Ja");
      EXPECT_EQ(window.okCancelDialogs[0].cancelLabel, "Nein");
      EXPECT_EQ(storedBallot(*voting), std::nullopt) << "\"Nein\" sends nothing";
      EXPECT_EQ(window.top(), ballot);
      window.okCancelAnswers = {true};
    }
    EXPECT_EQ(send(*ballot), Outcome::sent);
    EXPECT_EQ(window.okCancelDialogs.size(), c.asks ? 2u : 0u);
    EXPECT_EQ(storedBallot(*voting)->size(), c.steps.size());
  }
}

TEST_F(VotingFlow, AMultipleChoiceBallotStopsAtTheLimitOfItsType) {
  openList();
  auto ballot = openBallot(listed("multiple-choice-2"));
  ASSERT_NE(ballot, nullptr);
  EXPECT_EQ(ballot->sendButtonLabel(), "Abstimmen (0 von 2)");
  ballot->run(ballot->onMultipleChoiceToggled("0", true));
  ballot->run(ballot->onMultipleChoiceToggled("1", true));
  EXPECT_TRUE(window.okDialogs.empty());
  ballot->run(ballot->onMultipleChoiceToggled("2", true));
  ASSERT_EQ(window.okDialogs.size(), 1u);
  EXPECT_EQ(window.okDialogs[0], "Anzahl der Optionen überschritten. \n\nMaximale Anzahl: 2: ");
  EXPECT_EQ(window.okLabels, std::vector<std::string>{"ok"});
  EXPECT_EQ(ballot->votes(), (std::vector<Vote>{{"0", 1}, {"1", 1}}));
  EXPECT_FALSE(ballot->optionInput(ballot->voting->options[2]).trailing.checked);
  // Unticking makes room again.
  ballot->run(ballot->onMultipleChoiceToggled("0", false));
  ballot->run(ballot->onMultipleChoiceToggled("2", true));
  EXPECT_EQ(ballot->votes(), (std::vector<Vote>{{"1", 1}, {"2", 1}}));
  EXPECT_EQ(window.okDialogs.size(), 1u);

  auto all = std::make_shared<Voting>(*listed("multiple-choice-all"));
  EXPECT_EQ(VotingController::create(account, false, server, all, event)->sendButtonLabel(),
            "Abstimmen (0 von 5)");
}

// A ballot the server refuses (the voting is only prepared) keeps what was
// chosen, shows the error and records nothing; the leave question that sends
// it keeps the screen open too.
TEST_F(VotingFlow, ARefusedBallotKeepsWhatWasChosenAndTheScreen) {
  openList();
  std::shared_ptr<Voting> prepared;
  for (const auto& voting : list->event.votings)
    if (voting.status == "idle" && voting.type == "consensus-3")
      prepared = std::make_shared<Voting>(voting);
  ASSERT_NE(prepared, nullptr);
  auto ballot = VotingController::create(account, false, server, prepared, event);
  std::optional<Task<std::any>> shown(window.open(ballot));
  waitIdle(*ballot);
  fill(*ballot, {value("0", 1), value("1", 2), value("2", 0)});
  const std::string walletBefore = mc->getYamlWallet(wallet->walledId()).value_or("");

  EXPECT_EQ(send(*ballot), Outcome::failed);
  EXPECT_TRUE(ballot->response.hasError());
  EXPECT_NE(ballot->response.errorMessage()->find("[ERROR]: "), std::string::npos);
  EXPECT_EQ(ballot->votes(), (std::vector<Vote>{{"0", 1}, {"1", 2}, {"2", 0}}));
  EXPECT_EQ(window.top(), ballot);
  EXPECT_FALSE(account->isVoted(*prepared->id));
  EXPECT_EQ(mc->getYamlWallet(wallet->walledId()).value_or(""), walletBefore);

  // Leaving: "Absenden", the send fails, the screen stays with the error.
  window.okCancelAnswers = {true};
  window.okCancelDialogs.clear();
  window.goBack();
  for (int i = 0; i < 1000 && ballot->response.isBusy; ++i) pump(10);
  pump(20);
  ASSERT_EQ(window.okCancelDialogs.size(), 1u);
  EXPECT_EQ(window.okCancelDialogs[0].title, VotingController::kLeaveTitle);
  EXPECT_EQ(window.top(), ballot);
  EXPECT_TRUE(ballot->response.hasError());
  EXPECT_EQ(ballot->votes().size(), 3u);

  // "Nicht absenden" leaves.
  window.okCancelAnswers = {false};
  window.goBack();
  EXPECT_EQ(window.top(), list);
}

// The leave question answers "not yet", asks, sends, and the screen closes
// once: the list below stays.
TEST_F(VotingFlow, LeavingWithAnUnsentBallotAsksAndClosesAfterSending) {
  openList();
  auto voting = listed("consensus-3");
  auto ballot = openBallot(voting);
  ASSERT_NE(ballot, nullptr);

  // Unchanged: leaving asks nothing.
  window.goBack();
  EXPECT_EQ(window.top(), list);
  EXPECT_TRUE(window.okCancelDialogs.empty());

  ballot = openBallot(voting);
  fill(*ballot, {value("0", 0), value("1", 1), value("2", 2)});
  window.okCancelAnswers = {true};
  window.goBack();
  EXPECT_EQ(window.top(), ballot) << "the back action waits for the question and the send";
  ASSERT_EQ(window.okCancelDialogs.size(), 1u);
  EXPECT_EQ(window.okCancelDialogs[0].message, VotingController::kLeaveQuestion);
  EXPECT_EQ(window.okCancelDialogs[0].okLabel, "Absenden");
  EXPECT_EQ(window.okCancelDialogs[0].cancelLabel, "Nicht absenden");
  for (int i = 0; i < 1000 && window.top() == ballot; ++i) pump(10);
  pump(20);
  EXPECT_EQ(window.top(), list) << "closed once, the list is still shown";
  EXPECT_EQ(storedBallot(*voting), entries(*voting, {{"0", 0}, {"1", 1}, {"2", 2}}));
  EXPECT_TRUE(list->isVoted(*voting));
}

// The demo's consensus-10 options have UUIDs for ids. Answered through the
// pop-up, the page hands in the pop-up's own id, which closing the pop-up
// resets: the ballot must still carry the whole id to the server.
TEST_F(VotingFlow, APopupAnswerKeepsALongOptionIdUpToTheServer) {
  openList();
  auto voting = listed("consensus-10");
  auto ballot = openBallot(voting);
  ASSERT_NE(ballot, nullptr);
  ASSERT_EQ(voting->options.size(), 3u);
  const int64_t values[] = {4, Vote::kAbstention, 10};
  std::vector<std::pair<std::string, int64_t>> expected;
  for (size_t i = 0; i < voting->options.size(); ++i) {
    const std::string id = voting->options[i].id;
    ASSERT_EQ(id.size(), 36u) << id;
    ballot->goToVotePopupPage(id);
    ASSERT_EQ(ballot->popupOptionId, id);
    ballot->onPopupValue(*ballot->popupOptionId, values[i]);
    EXPECT_FALSE(ballot->popupOptionId);
    expected.emplace_back(std::to_string(i), values[i]);
  }
  EXPECT_EQ(ballot->votes().front().id, voting->options[0].id);

  EXPECT_EQ(send(*ballot), Outcome::sent);
  EXPECT_EQ(storedBallot(*voting), entries(*voting, expected));
}

// The back action while a ballot is on its way neither asks nor leaves: the
// outcome is shown on this screen – a refused ballot with its error, an
// accepted one by closing it.
TEST_F(VotingFlow, LeavingWhileABallotIsSentWaitsForItsOutcome) {
  openList();
  std::shared_ptr<Voting> prepared;
  for (const auto& voting : list->event.votings)
    if (voting.status == "idle" && voting.type == "consensus-3")
      prepared = std::make_shared<Voting>(voting);
  ASSERT_NE(prepared, nullptr);
  const struct {
    const char* what;
    std::shared_ptr<Voting> voting;
    bool accepted;
  } cases[] = {{"refused", prepared, false}, {"accepted", listed("consensus-3"), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ballot = VotingController::create(account, false, server, c.voting, event);
    std::optional<Task<std::any>> shown(window.open(ballot));
    waitIdle(*ballot);
    fill(*ballot, {value("0", 1), value("1", 2), value("2", 0)});
    window.okCancelDialogs.clear();
    window.messages.clear();
    // Were it asked, the leave question would be answered "Absenden".
    window.okCancelAnswers = {true};

    ballot->run(ballot->onSendPressed());
    ASSERT_TRUE(ballot->isSending());
    window.goBack();
    EXPECT_EQ(window.top(), ballot);
    EXPECT_TRUE(window.okCancelDialogs.empty());
    EXPECT_EQ(window.messages, std::vector<std::string>{VotingController::kStillSending});

    for (int i = 0; i < 1000 && ballot->isSending(); ++i) pump(10);
    pump(20);
    if (c.accepted) {
      EXPECT_EQ(window.top(), list);
      EXPECT_TRUE(list->isVoted(*c.voting));
    } else {
      EXPECT_EQ(window.top(), ballot) << "the error stays in sight";
      EXPECT_TRUE(ballot->response.hasError());
      EXPECT_EQ(ballot->votes().size(), 3u);
      window.okCancelAnswers = {false};
      window.goBack();
      EXPECT_EQ(window.top(), list);
    }
  }
}

// Every tick taken back after a ballot was sent: nothing can be sent, and
// leaving says that the earlier ballot stays. Without an earlier ballot there
// is nothing to say.
TEST_F(VotingFlow, LeavingWithAnEmptiedBallotSendsNothingAndSaysWhatStays) {
  openList();
  const struct {
    const char* type;
    bool sentBefore;
  } cases[] = {{"multiple-choice-3", true}, {"multiple-choice-2", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto voting = listed(c.type);
    auto ballot = openBallot(voting);
    ASSERT_NE(ballot, nullptr);
    fill(*ballot, {tick("0"), tick("1")});
    if (c.sentBefore) {
      EXPECT_EQ(send(*ballot), Outcome::sent);
      ballot = openBallot(voting);
    }
    fill(*ballot, {untick("0"), untick("1")});
    ASSERT_TRUE(ballot->votes().empty());
    window.okDialogs.clear();
    window.okCancelDialogs.clear();

    window.goBack();
    pump(20);
    EXPECT_EQ(window.top(), list);
    EXPECT_TRUE(window.okCancelDialogs.empty()) << "an empty ballot is not offered for sending";
    if (c.sentBefore) {
      EXPECT_EQ(window.okDialogs,
                std::vector<std::string>{std::string(VotingController::kEmptyBallotNotice) + ": "});
      EXPECT_EQ(storedBallot(*voting), entries(*voting, {{"0", 1}, {"1", 1}}));
    } else {
      EXPECT_TRUE(window.okDialogs.empty());
      EXPECT_EQ(storedBallot(*voting), std::nullopt);
    }
  }
}

// The ballot stays with the list's record: reopening shows it (a single
// choice as chosen), and a second ballot replaces the first on the server.
TEST_F(VotingFlow, ASecondBallotReplacesTheFirstAndReopeningShowsTheBallot) {
  openList();
  const struct {
    const char* type;
    std::vector<Step> first;
    std::vector<Step> second;
    std::vector<std::pair<std::string, int64_t>> stored;
  } cases[] = {
      {"single-choice", {single("1")}, {single("2")}, {{"2", 1}}},
      {"consensus-3",
       {value("0", 0), value("1", 1), value("2", 2)},
       {value("1", -100)},
       {{"0", 0}, {"1", -100}, {"2", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto voting = listed(c.type);
    auto ballot = openBallot(voting);
    fill(*ballot, c.first);
    EXPECT_EQ(send(*ballot), Outcome::sent);

    ballot = openBallot(voting);
    EXPECT_FALSE(ballot->votesChanged);
    EXPECT_EQ(ballot->votes().size(), c.first.size()) << "the ballot survived";
    if (std::string(c.type) == "single-choice") {
      EXPECT_EQ(ballot->singleChoiceId, "1");
      EXPECT_TRUE(ballot->optionInput(voting->options[1]).trailing.checked);
      EXPECT_FALSE(ballot->optionInput(voting->options[0]).trailing.checked);
    }
    fill(*ballot, c.second);
    EXPECT_EQ(send(*ballot), Outcome::sent);
    EXPECT_EQ(storedBallot(*voting), entries(*voting, c.stored));
  }
  // A reload starts with fresh records and empty ballots.
  runSync(list->refreshList());
  waitIdle(*list);
  EXPECT_TRUE(listed("consensus-3")->votes.empty());
}

TEST_F(VotingFlow, PreviewSendsNothing) {
  openList(true);
  auto voting = listed("yes-no-rating");
  auto ballot = openBallot(voting);
  ASSERT_NE(ballot, nullptr);
  EXPECT_EQ(ballot->title(), "[Vorschau] " + voting->title);
  fill(*ballot, {value("0", 1), value("1", 0), value("2", 1)});
  EXPECT_EQ(send(*ballot), Outcome::declined);
  EXPECT_EQ(window.okDialogs,
            (std::vector<std::string>{std::string(VotingController::kPreviewNotice) + ": "}));
  EXPECT_EQ(window.okLabels, std::vector<std::string>{"ok"});
  EXPECT_EQ(storedBallot(*voting), std::nullopt);
  EXPECT_FALSE(list->isVoted(*voting));
  // Leaving a preview asks nothing.
  window.goBack();
  EXPECT_EQ(window.top(), list);
  EXPECT_TRUE(window.okCancelDialogs.empty());
}

// Options are fetched whenever the voting has none, also for a type whose
// ballot size does not depend on them.
TEST_F(VotingFlow, AVotingListedWithoutOptionsFetchesThem) {
  openList();
  for (const char* type : {"single-choice", "multiple-choice-2", "consensus-5"}) {
    SCOPED_TRACE(type);
    auto voting = listed(type);
    const size_t count = voting->options.size();
    ASSERT_GT(count, 0u);
    voting->options.clear();
    auto ballot = openBallot(voting);
    ASSERT_NE(ballot, nullptr);
    EXPECT_FALSE(ballot->response.hasError());
    EXPECT_EQ(voting->options.size(), count) << "the list's record got the options";
    // Asked as the participant: signed by the event account.
    const std::string sent = ballot->response.request.value_or("");
    EXPECT_NE(sent.find("Message-Type: voting-details-request"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Signature: '"), std::string::npos) << sent;
    EXPECT_NE(sent.find("From: " + account->userId.value_or("?")), std::string::npos) << sent;
    window.goBack();
  }
}

// Rows of an earlier answer would look current: a list that could not be
// loaded lists nothing and says why, with a way to try again.
TEST_F(VotingFlow, AFailedListRequestListsNoEarlierVotings) {
  openList();
  ASSERT_FALSE(list->activeVotings.empty());
  local->stop();
  runSync(list->refreshList());
  waitIdle(*list);
  EXPECT_TRUE(list->response.hasError());
  EXPECT_TRUE(list->activeVotings.empty());
  EXPECT_TRUE(list->endedVotings.empty());
  ASSERT_TRUE(list->loadFailure.has_value());
  EXPECT_TRUE(list->loadFailure->starts_with(std::string(VotingListController::kLoadFailed) + ": "))
      << *list->loadFailure;
  EXPECT_FALSE(list->showsEmptyCard()) << "not \"no votings\"";
}

// A details answer without the voting data, or without its options, is an
// error for the person; nothing is taken from it.
TEST(VotingDetails, AnAnswerWithoutVotingDataOrOptionsIsAnError) {
  ScriptedWindow window;
  const struct {
    const char* body;
  } cases[] = {{"Other: 1\n"}, {"Voting-Data:\n  title: Vorstand\n"}, {"Voting-Data: 3\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    TlsTestServer fake([&](const TestRequest&) {
      TestResponse response;
      response.body = c.body;
      return response;
    });
    const std::string savedCa = Settings::current().caFile;
    Settings::current().caFile = fake.caFile();
    auto server = std::make_shared<VotingServer>();
    server->url = fake.url("/api");
    auto voting = std::make_shared<Voting>();
    voting->id = "17";
    voting->type = "single-choice";
    VotingEvent event;
    event.eventId = "g/e";
    auto ballot = VotingController::create(nullptr, false, server, voting, event);
    std::optional<Task<std::any>> shown(window.open(ballot));
    for (int i = 0; i < 1000 && ballot->response.isBusy; ++i) FlowTest::pump(10);
    EXPECT_TRUE(ballot->response.hasError());
    EXPECT_TRUE(voting->options.empty());
    window.close(*ballot, {});
    Settings::current().caFile = savedCa;
  }
}

}  // namespace
}  // namespace vorlix::test

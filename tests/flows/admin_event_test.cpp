// The event overview against the local server: its cards, the voting rows,
// reordering, the status button (question, refusal, results) and what the
// person sees when an exchange fails.

#include <algorithm>

#include "admin_flow.h"
#include "async/run_sync.h"
#include "message_type/voting_start_declaration.h"
#include "objects/voting_server.h"
#include "ui/admin/admin_participants_controller.h"
#include "ui/admin/admin_voting_controller.h"
#include "ui/screen_routes.h"
#include "ui/voting/voting_list_controller.h"
#include "ui/voting_result/voting_result_controller.h"

namespace vorlix::test {
namespace {

std::vector<std::string> titles(const VotingEvent& event) {
  std::vector<std::string> all;
  for (const auto& voting : event.votings) all.push_back(voting.title);
  return all;
}

// An unset voting id appears as an empty string, so the vectors still line up by position.
std::vector<std::string> ids(const VotingEvent& event) {
  std::vector<std::string> all;
  for (const auto& voting : event.votings) all.push_back(voting.id.value_or(""));
  return all;
}

class AdminEventFlow : public AdminFlow {
 public:
  // An event of three votings of our own, its overview open.
  std::shared_ptr<AdminEventController> openThree() {
    // EXPECT instead of ASSERT, since ASSERT_* cannot be used in a function that returns a value.
    EXPECT_TRUE(openList());
    const std::string id =
        defineEvent("verein", "Haushaltsklausur Ölmühle", {"Erste", "Zweite", "Dritte"});
    // The refresh lets openEvent find the new event in the list by its id.
    runSync(list->onRefresh());
    return openEvent(id);
  }

  // Reads the event's details afresh from the server.
  VotingEvent serverCopy(const VotingEvent& event) {
    // Only the event id is copied, and the details are requested signed with the wallet's account,
    // so the result shows the server's order and not the overview's.
    VotingEvent read;
    read.eventId = event.eventId;
    ServerResponse answer = runSync(read.sEventDetailsRequest(*server, wallet->account.get()));
    EXPECT_TRUE(read.applyEventDetails(answer));
    return read;
  }

  // The details screen of the demo event of that name.
  std::shared_ptr<AdminEventController> openDemo(const std::string& name) {
    EXPECT_TRUE(openList());
    for (const auto& event : *list->events) {
      // Returns the overview of the first listed event with that name.
      if (event->name == name) return openEvent(event->eventId);
    }
    // Records a non-fatal failure and returns nullptr, so the caller's ASSERT_TRUE stops the test.
    ADD_FAILURE() << "no event " << name;
    return nullptr;
  }
};

TEST_F(AdminEventFlow, CardsShowTheDetailsAndTheButtonsOfAnAdministrator) {
  auto overview = openDemo("Mitgliederversammlung");
  ASSERT_TRUE(overview);
  EXPECT_FALSE(overview->response.hasError());
  EXPECT_EQ(overview->title(), "Mitgliederversammlung");
  EXPECT_TRUE(overview->scrollBodyKey.starts_with("admin_event;"));
  const VotingEvent& event = *overview->event;
  // The demo event already has codes made, which is why its code settings are read-only further
  // down.
  EXPECT_GT(event.lotsCreated, 0);
  // The third line comes from localCounts, which read zero until they are set.
  EXPECT_EQ(
      overview->codeCardLines(),
      (std::vector<std::string>{"am Server erzeugt: " + std::to_string(event.lotsCreated),
                                "am Server eingelöst: " + std::to_string(event.lotsRedeemed),
                                "lokal gespeichert: 0",
                                "Schlüssel hinterlegt: " + std::to_string(event.keysSubmitted)}));
  EXPECT_EQ(overview->memberCardLines(),
            (std::vector<std::string>{"vorgemerkt: 0", "versendet: 0"}));
  // Setting localCounts directly changes the local code line and the member card lines without any
  // request.
  overview->localCounts = {.codes = 12, .members = 3, .delivered = 0};
  EXPECT_EQ(overview->codeCardLines()[2], "lokal gespeichert: 12");
  EXPECT_EQ(overview->memberCardLines(),
            (std::vector<std::string>{"vorgemerkt: 3", "versendet: 0"}));

  EXPECT_TRUE(overview->eventEditable());
  EXPECT_TRUE(overview->showManageCodes());
  EXPECT_FALSE(overview->codeSettingsEditable()) << "codes were made: settings read-only";
  EXPECT_TRUE(overview->membersManageable());
  EXPECT_TRUE(overview->showAddVoting());
  EXPECT_TRUE(overview->votingsReorderable());

  // Each row must match the voting at the same index, one row per voting.
  const auto rows = overview->votingRows();
  ASSERT_EQ(rows.size(), event.votings.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].title);
    EXPECT_EQ(rows[i].votingId, *event.votings[i].id);
    EXPECT_EQ(rows[i].statusLine, "Status: " + event.votings[i].statusText());
    EXPECT_EQ(rows[i].typeTitle, event.votings[i].typeTitle());
    EXPECT_TRUE(rows[i].titleLink);
  }
}

TEST_F(AdminEventFlow, RowsShowMissingPeriodsAndTheSecondAddButtonFromFiveVotings) {
  auto overview = openThree();
  ASSERT_TRUE(overview);
  ASSERT_EQ(titles(*overview->event), (std::vector<std::string>{"Erste", "Zweite", "Dritte"}));
  const auto row = overview->votingRows().front();
  // With no period set, both ends of the period line read "-/-".
  EXPECT_EQ(row.periodLine, "-/- - -/-");
  EXPECT_EQ(row.statusLine, "Status: vorbereitet");
  EXPECT_EQ(row.statusAction, "Abstimmung starten");
  EXPECT_TRUE(overview->codeSettingsEditable()) << "no codes made yet";

  for (size_t count : {4u, 5u}) {
    // The votings are padded with copies of the first; the second add button appears at five
    // votings but not at four.
    overview->event->votings.resize(count, overview->event->votings.front());
    EXPECT_EQ(overview->showSecondAddVoting(), count == 5) << count;
  }
}

TEST_F(AdminEventFlow, ReorderSendsTheIdsInTheNewOrder) {
  auto overview = openThree();
  ASSERT_TRUE(overview);
  const auto before = ids(*overview->event);
  // The first of three dragged to the end lands at index 2.
  runSync(overview->onVotingReorder(0, 3));
  EXPECT_FALSE(overview->response.hasError()) << overview->response.errorMessage().value_or("");
  const std::vector<std::string> expected{before[1], before[2], before[0]};
  EXPECT_EQ(ids(*overview->event), expected);
  EXPECT_EQ(overview->event->clientData.votingSortOrder, expected);
  EXPECT_EQ(ids(serverCopy(*overview->event)), expected);

  // One step up and one down, as the keyboard moves a row.
  runSync(overview->onVotingReorder(2, 1));
  runSync(overview->onVotingReorder(0, 2));
  EXPECT_EQ(ids(*overview->event), (std::vector<std::string>{before[0], before[1], before[2]}));
  EXPECT_EQ(ids(serverCopy(*overview->event)), ids(*overview->event));

  // Moves that go nowhere send nothing and change nothing.
  for (auto [from, to] : {std::pair{0, 0}, {0, 1}, {-1, 0}, {3, 0}, {0, 4}}) {
    // (0,0) and (0,1) leave the row where it is, and -1, 3 and 4 are out of range; the check is
    // that the local order still matches the server's.
    runSync(overview->onVotingReorder(from, to));
    EXPECT_EQ(ids(*overview->event), ids(serverCopy(*overview->event))) << from << "->" << to;
  }
}

TEST_F(AdminEventFlow, RefusedReorderIsShownAndTheServersOrderComesBack) {
  auto overview = openThree();
  ASSERT_TRUE(overview);
  const auto order = ids(*overview->event);
  // A voting the server does not know makes it refuse the order.
  Voting stranger;
  stranger.id = "f0e1d2c3-b4a5-4968-8776-655443322110";
  stranger.title = "Fremd";
  // The server does not know this voting's id, so it refuses the order; the overview then reloads
  // and the original three come back.
  overview->event->votings.push_back(stranger);
  runSync(overview->onVotingReorder(3, 0));
  EXPECT_TRUE(overview->response.hasError());
  EXPECT_FALSE(overview->response.isBusy);
  EXPECT_EQ(ids(*overview->event), order) << "reloaded from the server";
}

TEST_F(AdminEventFlow, FailedDetailsRequestIsShown) {
  ASSERT_TRUE(openList());
  auto missing = std::make_shared<VotingEvent>();
  // An event id under "verein" for which the server has no event; it is added to the list so that
  // openEvent can find it.
  missing->eventId = "verein/" + std::string(36, 'x');
  missing->name = "Verschwunden";
  list->events->push_back(missing);
  auto overview = openEvent(missing->eventId);
  ASSERT_TRUE(overview);
  EXPECT_TRUE(overview->response.hasError());
  EXPECT_EQ(overview->event->name, "Verschwunden") << "what was shown stays";
}

TEST_F(AdminEventFlow, StatusChangeAsksNamingTheVotingAndStartsIt) {
  auto overview = openThree();
  ASSERT_TRUE(overview);
  const Voting first = overview->event->votings.front();

  // "Nein": nothing is sent, only the flags are set.
  runSync(overview->onVotingStatusChanged(first));
  // With no queued answer the dialog counts as declined: it names the voting in „…“, mentions
  // "aktiv", sends nothing, yet still sets both force-update flags.
  ASSERT_EQ(window.okCancelDialogs.size(), 1u);
  EXPECT_EQ(window.okCancelDialogs[0].title, "Abstimmung starten");
  EXPECT_NE(window.okCancelDialogs[0].message.find("„Erste“"), std::string::npos);
  EXPECT_NE(window.okCancelDialogs[0].message.find("aktiv"), std::string::npos);
  EXPECT_EQ(window.okCancelDialogs[0].okLabel, "Ja");
  EXPECT_EQ(serverCopy(*overview->event).votings.front().status, "idle");
  EXPECT_TRUE(list->admin->forceUpdateEvents && list->admin->forceUpdateEvent);

  // A queued yes confirms the start; the details are reloaded, so the first voting reads "open"
  // and no error dialog appears.
  window.okCancelAnswers.push_back(true);
  runSync(overview->onVotingStatusChanged(first));
  EXPECT_FALSE(overview->response.hasError());
  EXPECT_TRUE(window.okDialogs.empty());
  EXPECT_EQ(overview->event->votings.front().status, "open") << "details reloaded";
  EXPECT_EQ(overview->votingRows().front().statusLine, "Status: aktiv");
}

TEST_F(AdminEventFlow, RefusedStatusChangeIsShownInTheAlertAndReloads) {
  auto overview = openThree();
  ASSERT_TRUE(overview);
  const Voting stale = overview->event->votings.front();
  // Started meanwhile from elsewhere: the overview still shows it prepared.
  ServerResponse started = sendSigned(votingStartDeclaration(*overview->event, stale));
  ASSERT_EQ(started.statusCode, 200);

  window.okCancelAnswers.push_back(true);
  runSync(overview->onVotingStatusChanged(stale));
  ASSERT_EQ(window.okDialogs.size(), 1u);
  // The refusal is shown as an OK dialog starting "Fehler: ", after which the reloaded details
  // show the voting as open.
  EXPECT_TRUE(window.okDialogs[0].starts_with("Fehler: ")) << window.okDialogs[0];
  EXPECT_EQ(overview->event->votings.front().status, "open") << "details reloaded";
}

TEST_F(AdminEventFlow, FinishedVotingOpensItsResultsWithoutAQuestion) {
  auto overview = openDemo("Jahresabschluss");
  ASSERT_TRUE(overview);
  auto finished = std::find_if(overview->event->votings.begin(), overview->event->votings.end(),
                               [](const Voting& v) { return v.status == "finished"; });
  ASSERT_NE(finished, overview->event->votings.end());
  // Even where the account may not administer the event.
  overview->event->administrable = false;
  overview->run(overview->onVotingStatusChanged(*finished));
  auto results = std::dynamic_pointer_cast<VotingResultController>(window.top());
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(results->voting.id, finished->id);
  // The results screen gets no account.
  EXPECT_EQ(results->account, nullptr);
  EXPECT_TRUE(window.okCancelDialogs.empty());
  window.goBack();

  // Not administrable and not finished: no question, only the flags.
  list->admin->forceUpdateEvents = list->admin->forceUpdateEvent = false;
  // The flags are cleared first, so the following check shows that this call set them; a closed
  // voting on an event that cannot be administered gets no dialog.
  Voting other = *finished;
  other.status = "closed";
  runSync(overview->onVotingStatusChanged(other));
  EXPECT_TRUE(window.okCancelDialogs.empty());
  EXPECT_TRUE(list->admin->forceUpdateEvents && list->admin->forceUpdateEvent);
}

TEST_F(AdminEventFlow, PreviewAndScreensNotBuiltYetAreReached) {
  auto overview = openThree();
  ASSERT_TRUE(overview);
  // The preview opens the voting list in preview-only mode for the same event id.
  overview->run(overview->onEventPreview());
  auto preview = std::dynamic_pointer_cast<VotingListController>(window.top());
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->previewOnly);
  EXPECT_EQ(preview->event.eventId, overview->event->eventId);
  window.goBack();

  // A row leads to the voting editor; returning with a saved voting
  // reloads the overview.
  overview->run(overview->onGoToVoting(overview->event->votings[1]));
  // Opening a voting records its id as lastVotingId, which highlights its row.
  auto editor = std::dynamic_pointer_cast<AdminVotingController>(window.top());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->voting.id, overview->event->votings[1].id);
  EXPECT_EQ(overview->lastVotingId, *overview->event->votings[1].id);
  EXPECT_TRUE(overview->votingRows()[1].highlighted);
  // Setting forceUpdateEvent before going back makes the overview reload on return and clear the
  // flag.
  list->admin->forceUpdateEvent = true;
  window.goBack();
  pump(0);
  settle(overview->response);
  EXPECT_FALSE(list->admin->forceUpdateEvent);
}

TEST_F(AdminEventFlow, InvitationsOpenTheMemberScreenOnTheOverviewsStores) {
  auto overview = openThree();
  ASSERT_TRUE(overview);
  // The overview's member store must already be open before onMembers hands it on.
  ASSERT_TRUE(overview->members && overview->members->isOpen());
  overview->run(overview->onMembers());
  auto members = std::dynamic_pointer_cast<AdminParticipantsController>(window.top());
  ASSERT_NE(members, nullptr);
  // The pointer comparisons show that the participants screen works on the overview's own event
  // and stores, not on new ones.
  EXPECT_EQ(members->event, overview->event);
  EXPECT_EQ(members->pController, overview->members);
  EXPECT_EQ(members->lotController, overview->lots);
  EXPECT_EQ(members->server, overview->server);

  // Members imported there are counted on the overview once it is back.
  EXPECT_EQ(members->importParticipants("1001, Anna\n1002\n").imported, 2);
  window.goBack();
  pump(0);
  EXPECT_EQ(window.top(), overview);
  EXPECT_EQ(overview->memberCardLines().at(0), "vorgemerkt: 2");
}

}  // namespace
}  // namespace vorlix::test

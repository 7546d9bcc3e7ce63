// The event browser against the local server's demo data: the remembered
// group, the three filters, the cache and the refresh, the counters of a row
// and the voting list opened from the browser.

#include <algorithm>

#include "async/run_sync.h"
#include "event_flow.h"
#include "objects/storage/user_box.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"

namespace vorlix::test {
namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(EventFlow, GroupChoiceIsRememberedPerServerAndLoadsItsEvents) {
  openBrowser();
  // Nothing remembered yet: the placeholder leads, nothing is loaded.
  EXPECT_TRUE(browser->currentGroup.id.empty());
  EXPECT_TRUE(browser->events.empty());
  auto choices = browser->groupChoices();
  ASSERT_GE(choices.size(), 2u);
  EXPECT_TRUE(choices[0].id.empty());
  EXPECT_EQ(choices[1].name, "Demo-Verein");

  chooseGroup("verein");
  EXPECT_FALSE(browser->response.hasError());
  EXPECT_TRUE(contains(activeNames(), "Mitgliederversammlung"));
  EXPECT_EQ(mc->userBox->getLastGroupIdByServer(*mc->server), "verein");
  EXPECT_EQ(browser->groupChoices().front().name, "Demo-Verein") << "no placeholder once chosen";
  EXPECT_EQ(mc->server->eventLists["verein"].size(), browser->events.size()) << "cached";

  // Reopened, the browser loads the remembered group by itself.
  window.goBack();
  openBrowser();
  EXPECT_EQ(browser->currentGroup.id, "verein");
  EXPECT_TRUE(contains(activeNames(), "Mitgliederversammlung"));

  // A remembered group the server no longer lists: the placeholder, no events.
  ASSERT_TRUE(mc->userBox->setLastGroupIdByServer(*mc->server, "aufgeloest"));
  window.goBack();
  openBrowser();
  EXPECT_TRUE(browser->currentGroup.id.empty());
  EXPECT_TRUE(browser->events.empty());
  EXPECT_FALSE(browser->response.hasError());
}

TEST_F(EventFlow, FiltersChooseRunningEndedAndOwnEvents) {
  openBrowser();
  chooseGroup("verein");
  // Take part in one event, so that "mit Zugangsdaten" finds it.
  auto screen = openCodeScreen("Mitgliederversammlung");
  typeMasked(browser->lotCodeTextController, event("Mitgliederversammlung").lotCodeValues.pattern,
             demoCode("Mitgliederversammlung"));
  submit();
  window.goBack();  // the voting list, and with it the code screen

  const struct {
    bool open, closed, withCode;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {true, false, false, {"Mitgliederversammlung", "Jahresabschluss"}, {"Frühjahrsfest"}},
      {false, true, false, {"Frühjahrsfest"}, {"Mitgliederversammlung"}},
      {true, true, false, {"Mitgliederversammlung", "Frühjahrsfest"}, {}},
      {false, false, false, {}, {"Mitgliederversammlung", "Frühjahrsfest"}},
      {true, true, true, {"Mitgliederversammlung"}, {"Jahresabschluss", "Frühjahrsfest"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << c.closed << c.withCode);
    browser->onEventFilterOpen(c.open);
    browser->onEventFilterClosed(c.closed);
    browser->onEventFilterWithLotCode(c.withCode);
    const auto names = activeNames();
    for (const auto& name : c.shown) EXPECT_TRUE(contains(names, name)) << name;
    for (const auto& name : c.hidden) EXPECT_FALSE(contains(names, name)) << name;
    if (!c.open && !c.closed) {
      EXPECT_TRUE(names.empty());
    }
  }
}

TEST_F(EventFlow, EventsWithoutAWayToTakePartAreNeverListed) {
  openBrowser();
  chooseGroup("verein");
  ASSERT_FALSE(browser->events.empty());
  browser->events[0].lotCodes = browser->events[0].paperLots = false;
  const std::string hidden = browser->events[0].name;
  browser->onEventFilterClosed(true);
  EXPECT_FALSE(contains(activeNames(), hidden));
}

TEST_F(EventFlow, CacheAnswersOnlyAnExplicitNoForceAndRefreshAsksAgain) {
  openBrowser();
  chooseGroup("verein");
  const Group verein = browser->currentGroup;
  // A changed cache tells whether the server was asked.
  mc->server->eventLists["verein"].front().name = "aus dem Zwischenspeicher";
  auto cached = runSync(browser->requestEvents(verein, false));
  EXPECT_EQ(VotingServer::eventListOf(cached).front().name, "aus dem Zwischenspeicher");
  for (std::optional<bool> force : {std::optional<bool>(true), std::optional<bool>()}) {
    auto asked = runSync(browser->requestEvents(verein, force));
    EXPECT_NE(VotingServer::eventListOf(asked).front().name, "aus dem Zwischenspeicher");
  }
  // An empty cached list is asked for again.
  mc->server->eventLists["verein"].clear();
  auto refilled = runSync(browser->requestEvents(verein, false));
  ASSERT_FALSE(VotingServer::eventListOf(refilled).empty());
  mc->server->applyEventList("verein", refilled);

  // The refresh reloads the groups and the events and keeps the current event.
  browser->currentEvent = event("Jahresabschluss");
  mc->server->groups.clear();
  mc->server->eventLists["verein"].front().name = "aus dem Zwischenspeicher";
  runSync(browser->onRefresh());
  EXPECT_FALSE(browser->response.isBusy);
  EXPECT_FALSE(mc->server->groups.empty());
  EXPECT_EQ(browser->currentGroup.id, "verein");
  EXPECT_NE(browser->events.front().name, "aus dem Zwischenspeicher");
  ASSERT_TRUE(browser->currentEvent);
  EXPECT_EQ(browser->currentEvent->name, "Jahresabschluss");
  EXPECT_EQ(mc->server->getEventById(verein, browser->currentEvent->eventId)->name,
            "Jahresabschluss");
}

TEST_F(EventFlow, RefreshWithoutAnAnswerLeavesNoGroupsAndShowsTheError) {
  openBrowser();
  chooseGroup("verein");
  ASSERT_FALSE(browser->events.empty());
  EXPECT_FALSE(browser->eventsFailure.has_value());
  local->stop();
  // The events of the group asked again: none, and why, until they load.
  runSync(browser->retryEvents());
  EXPECT_FALSE(browser->response.isBusy);
  EXPECT_TRUE(browser->events.empty());
  ASSERT_TRUE(browser->eventsFailure.has_value());
  EXPECT_TRUE(
      browser->eventsFailure->starts_with(std::string(EventController::kEventsFailed) + ": "))
      << *browser->eventsFailure;

  runSync(browser->onRefresh());
  ASSERT_TRUE(browser->groupsFailure.has_value());
  EXPECT_TRUE(
      browser->groupsFailure->starts_with(std::string(EventController::kGroupsFailed) + ": "))
      << *browser->groupsFailure;
  EXPECT_FALSE(browser->eventsFailure.has_value()) << "no group, so no events to explain";
  EXPECT_FALSE(browser->response.isBusy);
  EXPECT_TRUE(browser->response.hasError());
  EXPECT_TRUE(mc->server->groups.empty());
  EXPECT_TRUE(browser->currentGroup.id.empty()) << "the placeholder";
  EXPECT_TRUE(browser->events.empty());
  EXPECT_TRUE(browser->activeEventsForGroup().empty());
  ASSERT_EQ(browser->groupChoices().size(), 1u);
}

TEST_F(EventFlow, RowsCountNewOpenAndFinishedVotings) {
  openBrowser();
  chooseGroup("verein");
  const VotingEvent assembly = event("Mitgliederversammlung");
  const auto open = assembly.votingCount.open;
  ASSERT_GT(open, 1);
  EventRow before = browser->eventRow(assembly);
  EXPECT_EQ(before.icon, EventRowIcon::badgeGrey);
  EXPECT_FALSE(before.titleBold);
  EXPECT_EQ(before.firstLine, "offen: " + std::to_string(open));
  EXPECT_FALSE(before.firstLineGreen);
  EXPECT_EQ(before.secondLine, "beendet: " + std::to_string(assembly.votingCount.finished));
  EXPECT_EQ(before.shortDescription, "Jährliche Versammlung aller Mitglieder");
  EXPECT_EQ(browser->groupIconColor(browser->currentGroup), GroupIconColor::none);

  openCodeScreen("Mitgliederversammlung");
  typeMasked(browser->lotCodeTextController, assembly.lotCodeValues.pattern,
             demoCode("Mitgliederversammlung"));
  submit();
  window.goBack();

  EventRow fresh = browser->eventRow(assembly);
  EXPECT_EQ(fresh.icon, EventRowIcon::check);
  EXPECT_TRUE(fresh.titleBold);
  EXPECT_TRUE(fresh.highlighted) << "the event opened last";
  EXPECT_EQ(fresh.firstLine,
            "neu: " + std::to_string(open) + " (von " + std::to_string(open) + ")");
  EXPECT_TRUE(fresh.firstLineGreen);
  EXPECT_TRUE(fresh.firstLineBold);
  EXPECT_EQ(browser->groupIconColor(browser->currentGroup), GroupIconColor::green);

  // Answered votings count off, down to none in normal weight.
  auto account = browser->accountForEvent(assembly);
  ASSERT_NE(account, nullptr);
  ASSERT_EQ(static_cast<int64_t>(assembly.votings.size()), open);
  account->saveVoted(*assembly.votings[0].id);
  EXPECT_EQ(browser->eventRow(assembly).firstLine,
            "neu: " + std::to_string(open - 1) + " (von " + std::to_string(open) + ")");
  for (const auto& voting : assembly.votings) account->saveVoted(*voting.id);
  EventRow done = browser->eventRow(assembly);
  EXPECT_EQ(done.firstLine, "neu: 0 (von " + std::to_string(open) + ")");
  EXPECT_FALSE(done.firstLineBold);

  // An account that lost its keys: red badge, and the group turns orange
  // beside a good one.
  auto broken = std::make_shared<Account>();
  broken->userId = "p-kaputt";
  broken->eventId = event("Jahresabschluss").eventId;
  mc->server->accounts.push_back(broken);
  EXPECT_EQ(browser->eventRow(event("Jahresabschluss")).icon, EventRowIcon::badgeRed);
  EXPECT_TRUE(browser->eventRow(event("Jahresabschluss")).titleBold);
  EXPECT_EQ(browser->groupIconColor(browser->currentGroup), GroupIconColor::orange);
}

TEST_F(EventFlow, VotingListFromTheBrowserLeavesTheBrowserOpen) {
  openBrowser();
  chooseGroup("verein");
  // A paper-credential event: its code screen's gate is closed once the
  // inputs are empty, which must not take the browser down with the list.
  const auto& paper = demoEvent("Vorstandswahl")["paperCredentials"][0];
  openCodeScreen("Vorstandswahl");
  browser->namingTextController.setText(paper["userId"]);
  browser->credentialTextController.setText(paper["tan"]);
  submit();
  ASSERT_FALSE(browser->response.hasError()) << *browser->response.errorMessage();
  window.goBack();
  pump(0);
  ASSERT_EQ(window.top(), browser);
  ASSERT_FALSE(browser->votingAllowNext());

  // With a valid account the row opens the votings straight away.
  browser->run(browser->onEventTapped(event("Vorstandswahl")));
  auto list = std::dynamic_pointer_cast<VotingListController>(window.top());
  ASSERT_NE(list, nullptr);
  EXPECT_NE(list->account, nullptr);
  EXPECT_EQ(list->event.name, "Vorstandswahl");
  window.goBack();
  pump(0);
  EXPECT_EQ(window.top(), browser) << "the browser stays";
  EXPECT_TRUE(browser->isShown());

  // Without an account the row opens the code screen instead.
  browser->run(browser->onEventTapped(event("Mitgliederversammlung")));
  EXPECT_NE(std::dynamic_pointer_cast<EventLotController>(window.top()), nullptr);
}

}  // namespace
}  // namespace vorlix::test

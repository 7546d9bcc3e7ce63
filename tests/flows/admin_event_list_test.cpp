// The administered-event list against the local server: opened from the
// home screen, the start group, the group change, the rows, and what it
// shows when the groups cannot be read or there are none.

#include <algorithm>

#include "admin_flow.h"
#include "async/run_sync.h"
#include "objects/storage/user_box.h"
#include "objects/voting_server.h"
#include "support/devserver_fixture.h"

namespace vorlix::test {
namespace {

// Collects the names of the list's events in order; when events is unset it returns an empty
// vector instead of dereferencing null.
std::vector<std::string> names(const AdminEventListController& list) {
  std::vector<std::string> all;
  if (list.events) {
    for (const auto& event : *list.events) all.push_back(event->name);
  }
  return all;
}

bool contains(const std::vector<std::string>& all, const std::string& name) {
  return std::find(all.begin(), all.end(), name) != all.end();
}

// Reads what the user box holds under moderatorLastGroupId, passing Value("unset") as the default;
// tests compare the result with the group id they expect to be remembered.
Value storedGroup(MainController& mc) {
  return mc.userBox->getValue(UserBoxEnum::moderatorLastGroupId, Value("unset"));
}

// With nothing remembered, opening from the home card selects "verein" and loads its events with
// admin info, so every event comes back administrable and both add buttons show.
TEST_F(AdminFlow, OrganiseCardOpensTheListOfTheFirstGroupWithAdminInfo) {
  ASSERT_TRUE(openList());
  EXPECT_EQ(list->account, wallet->account);
  EXPECT_EQ(list->server, mc->server);
  EXPECT_EQ(AdminController::to(), list->admin);
  EXPECT_EQ(list->admin->server, mc->server);
  ASSERT_TRUE(list->selectedGroup);
  EXPECT_EQ(list->selectedGroup->id, "verein") << "nothing remembered: the first group";
  EXPECT_TRUE(list->selectedGroup->administrable);
  EXPECT_EQ(list->title(), "Veranstaltungen (Demo-Verein)");
  EXPECT_FALSE(list->response.hasError());
  EXPECT_TRUE(contains(names(*list), "Mitgliederversammlung"));
  for (const auto& event : *list->events) EXPECT_TRUE(event->administrable) << event->name;
  EXPECT_TRUE(list->showAddButton());
  EXPECT_TRUE(list->showSecondAddButton()) << list->events->size() << " events";
  // Falling back to the first group does not write "verein" into the user box.
  EXPECT_EQ(storedGroup(*mc), Value("")) << "the fallback is not remembered";

  // A row: date, counters, link colour.
  const auto event = list->events->front();
  // The row is built from the first event: its date is only checked for its length, and the ended
  // line sums closed and finished, so 2 closed and 1 finished give "  - beendet: 3".
  const AdminEventRow row = list->eventRow(*event);
  EXPECT_EQ(row.title, event->name);
  EXPECT_EQ(row.date.size(), 10u) << row.date;
  EXPECT_TRUE(row.titleLink);
  EXPECT_EQ(row.openCount, event->votingCount.open);
  EXPECT_EQ(row.idleLine, "  - wartend: " + std::to_string(event->votingCount.idle));
  EXPECT_EQ(row.endedLine, "  - beendet: " + std::to_string(event->votingCount.closed +
                                                            event->votingCount.finished));
  // No event has been opened yet, so no row is highlighted.
  EXPECT_FALSE(row.highlighted);
}

TEST_F(AdminFlow, GroupChangeAsksTheServerWithAdminInfoAndIsRemembered) {
  ASSERT_TRUE(openList());
  // The browser's cached list, read without admin info, must not be used.
  VotingEvent cached;
  cached.eventId = "verein/aus-dem-zwischenspeicher";
  cached.name = "aus dem Zwischenspeicher";
  // Seeds the server's cached list for "verein" with a record no admin-info request returns; the
  // later check that it is absent shows that onGroupsChanges asked the server.
  mc->server->eventLists["verein"] = {cached};
  auto council = mc->server->getGroupById("stadtrat");
  auto club = mc->server->getGroupById("verein");
  ASSERT_TRUE(council && club);

  // Switching to the council stores "stadtrat"; the account does not administer it, so there are
  // no add buttons and rows have no title links.
  runSync(list->onGroupsChanges(*council));
  EXPECT_EQ(storedGroup(*mc), Value("stadtrat"));
  EXPECT_FALSE(list->response.hasError());
  EXPECT_TRUE(contains(names(*list), "Ratssitzung 1"));
  EXPECT_FALSE(list->showAddButton()) << "not an administrator of the council";
  EXPECT_FALSE(list->showSecondAddButton());
  EXPECT_FALSE(list->eventRow(*list->events->front()).titleLink);

  runSync(list->onGroupsChanges(*club));
  EXPECT_FALSE(contains(names(*list), "aus dem Zwischenspeicher"));
  ASSERT_TRUE(contains(names(*list), "Mitgliederversammlung"));
  for (const auto& event : *list->events) EXPECT_TRUE(event->administrable) << event->name;
  // The seeded entry is still first afterwards, so the list keeps its results apart from that
  // cache.
  EXPECT_EQ(mc->server->eventLists["verein"].front().name, "aus dem Zwischenspeicher")
      << "the browser's cache is left alone";

  // Reopened, the list starts in the remembered group; one that is gone
  // falls back to the first group and stays remembered as it was.
  ASSERT_TRUE(mc->userBox->setValue(UserBoxEnum::moderatorLastGroupId, Value("stadtrat")));
  // Going back and reopening builds a new list, which reads the remembered group when it opens.
  window.goBack();
  ASSERT_TRUE(openList());
  EXPECT_EQ(list->selectedGroup->id, "stadtrat");
  ASSERT_TRUE(mc->userBox->setValue(UserBoxEnum::moderatorLastGroupId, Value("aufgelöst-Ω")));
  // The remembered id names no existing group, so the list falls back to "verein" but leaves the
  // stored value as it was, as the last check confirms.
  window.goBack();
  ASSERT_TRUE(openList());
  EXPECT_EQ(list->selectedGroup->id, "verein");
  EXPECT_EQ(storedGroup(*mc), Value("aufgelöst-Ω"));
}

TEST_F(AdminFlow, EventOfOurOwnIsListedAndOpenedAndHighlighted) {
  ASSERT_TRUE(openList());
  const std::string id = defineEvent("verein", "Bürgerhaushalt Ærø – Straße", {"Überdachung"});
  // defineEvent went straight to the server, so a refresh is needed before the list holds the new
  // event.
  runSync(list->onRefresh());
  ASSERT_NE(list->eventById(id), nullptr) << id;

  auto overview = openEvent(id);
  ASSERT_TRUE(overview);
  // The overview works on the list's own record, not a copy, so both compare as the same pointer.
  EXPECT_EQ(overview->event, list->eventById(id)) << "the same record";
  EXPECT_EQ(list->selectedEventId, id);
  EXPECT_TRUE(list->eventRow(*list->eventById(id)).highlighted);
  ASSERT_EQ(overview->event->votings.size(), 1u);
  EXPECT_EQ(overview->event->votings[0].title, "Überdachung");

  // Nothing saved or changed there: back without a reload.
  auto before = list->eventById(id);
  // Going back with no force-update flag set leaves the record pointer unchanged, which shows
  // there was no reload.
  window.goBack();
  pump(0);
  EXPECT_EQ(list->eventById(id), before);
  // A status change there: the list reloads on return (new records).
  list->run(list->onEventClick(before));
  // Reopening the event and setting the admin's force-update flag stands for a status change; on
  // return the list reloads, gets new records, and clears the flag.
  list->admin->setForceUpdate();
  window.goBack();
  pump(0);
  settle(list->response);
  EXPECT_NE(list->eventById(id), before);
  EXPECT_FALSE(list->admin->forceUpdateEvents);
}

TEST_F(AdminFlow, FailedGroupListKeepsWhatWasShownAndSaysWhy) {
  ASSERT_TRUE(openList());
  const auto groups = mc->server->groups;
  const auto events = *list->events;
  ASSERT_FALSE(groups.empty());
  // With the local server stopped, the refresh fails; groups, selection and events must still
  // equal the copies taken before.
  local->stop();

  runSync(list->onRefresh());
  EXPECT_TRUE(list->response.hasError());
  EXPECT_FALSE(list->response.isBusy);
  EXPECT_EQ(mc->server->groups, groups);
  ASSERT_TRUE(list->selectedGroup);
  EXPECT_EQ(list->selectedGroup->id, "verein");
  ASSERT_TRUE(list->events);
  EXPECT_EQ(*list->events, events);
  // The groups kept from before are not empty, so the empty state is not shown.
  EXPECT_FALSE(list->showsNoGroups());
}

TEST_F(AdminFlow, ServerWithoutGroupsShowsAnEmptyState) {
  // A server of its own without demo data has no groups.
  DevServer bare;
  // The controller is created directly on a bare server with no demo data, and onPostFrameCallback
  // runs its first load.
  auto entry = std::make_shared<VotingServer>();
  entry->url = bare.endpoint();
  auto empty = AdminEventListController::create(wallet->account, entry);
  runSync(empty->onPostFrameCallback());
  // Having no groups is not an error: nothing is selected, there are no rows, and the title has no
  // group suffix.
  EXPECT_FALSE(empty->response.hasError()) << empty->response.errorMessage().value_or("");
  EXPECT_FALSE(empty->selectedGroup);
  EXPECT_TRUE(empty->showsNoGroups());
  EXPECT_TRUE(empty->eventRows().empty());
  EXPECT_FALSE(empty->showAddButton());
  EXPECT_EQ(empty->title(), "Veranstaltungen");
}

}  // namespace
}  // namespace vorlix::test

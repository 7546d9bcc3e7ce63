#pragma once
// The administered-event list: the groups of the administered server and the
// events of the chosen one with the counters of their votings, as the
// server tells an administrator (with administration info). From here the
// person opens an event's overview or creates a new event.
//
// Events are held as shared records: the overview opened from a row works
// on the same record, and a reload here makes new records rather than
// changing those an overview may still hold.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/group.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/admin/admin_controller.h"
#include "ui/screen_controller.h"

namespace vorlix {

// What an event row shows; the page only draws it.
struct AdminEventRow {
  bool operator==(const AdminEventRow& other) const = default;

  std::string eventId;
  std::string date;  // "dd.MM.yyyy", empty without a date
  std::string title;
  bool titleLink = false;    // the event may be edited
  int64_t openCount = 0;     // drawn in bold after kOpenLine
  std::string idleLine;      // "  - wartend: N"
  std::string endedLine;     // "  - beendet: N" (closed and finished)
  bool highlighted = false;  // the event opened last
};

class AdminEventListController : public Screen<AdminEventListController> {
 public:
  static constexpr const char* kTitle = "Veranstaltungen";
  static constexpr const char* kGroupCardTitle = "Wähle die gewünschte Gruppe";
  static constexpr const char* kEventCardTitle = "Veranstaltungen";
  static constexpr const char* kNoEvents =
      "In dieser Gruppe finden zur Zeit keine Abstimmungen statt";
  static constexpr const char* kNoGroups = "Auf diesem Server gibt es keine Gruppen.";
  static constexpr const char* kCountsLine = "Veranstaltungen:";
  static constexpr const char* kOpenLine = "  - aktiv: ";
  static constexpr const char* kRefresh = "Aktualisieren";
  static constexpr const char* kAddEvent = "Neue Veranstaltung";

  std::shared_ptr<VotingServer> server;
  // The wallet's account: the sender of every request.
  std::shared_ptr<Account> account;
  std::shared_ptr<AdminController> admin;
  std::optional<Group> selectedGroup;
  // The last exchange: busy flag and error message of the screen.
  ServerResponse response;
  // The event opened last; its row is highlighted.
  std::string selectedEventId;
  // The events of the selected group; none before the first load.
  std::optional<std::vector<std::shared_ptr<VotingEvent>>> events;

  // Registers a fresh AdminController for the server.
  static std::shared_ptr<AdminEventListController> create(std::shared_ptr<Account> account,
                                                          std::shared_ptr<VotingServer> server);

  void onFirstFrame() override;
  // The remembered group (or the first one), then onRefresh.
  Task<void> onPostFrameCallback();
  // Reloads the groups and the events of the selected group. A failed group
  // list keeps the groups and events shown so far.
  Task<void> onRefresh();
  // The person chose a group: remembered, and its events asked for again.
  Task<void> onGroupsChanges(Group group);
  // Opens the event's overview; reloads the list afterwards when a voting
  // was saved or changed there.
  Task<void> onEventClick(std::shared_ptr<VotingEvent> event);
  // Opens the editor for a new event in the selected group.
  Task<void> onCreateNewEvent();

  // "Veranstaltungen", with the group's name once one is chosen.
  [[nodiscard]] std::string title() const;
  [[nodiscard]] const std::vector<Group>& groups() const;
  // The server has answered and has no group at all.
  [[nodiscard]] bool showsNoGroups() const;
  // Loaded and empty: the card shows kNoEvents. None after a failed load.
  [[nodiscard]] bool showsNoEvents() const { return events && events->empty(); }
  [[nodiscard]] std::vector<AdminEventRow> eventRows() const;
  [[nodiscard]] AdminEventRow eventRow(const VotingEvent& event) const;
  [[nodiscard]] bool showAddButton() const;
  // A second add button below a list of four events or more.
  [[nodiscard]] bool showSecondAddButton() const;
  [[nodiscard]] std::shared_ptr<VotingEvent> eventById(const std::string& eventId) const;

 private:
  // A failed answer keeps the events shown when they are of the same group.
  Task<void> loadEvents(Group group, bool sameGroup);
  bool _groupsLoaded = false;
};

}  // namespace vorlix

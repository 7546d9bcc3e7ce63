/*
 * Shows the groups of one server and the events of the selected group to an administrator, and
 * opens an event's overview or the editor for a new event. After the first frame, the group
 * remembered in the user box is chosen, or else the first group. onRefresh then reloads the group
 * list and hands over to loadEvents; choosing a group stores its id and also ends in loadEvents.
 * response holds the busy flag and the error, and loadEvents drops answers for a group that is no
 * longer selected. eventRows turns the loaded records into row data that the page only draws.
 */
#include "ui/admin/admin_event_list_controller.h"

#include "app/main_controller.h"
#include "objects/storage/user_box.h"
#include "ui/admin/admin_event_controller.h"
#include "ui/admin/admin_event_edit_text_controller.h"
#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminEventListController";

// Null without a main controller; then the last group is neither read nor stored.
std::shared_ptr<UserBox> userBox() {
  auto main = MainController::to();
  return main ? main->userBox : nullptr;
}

}  // namespace

std::shared_ptr<AdminEventListController> AdminEventListController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<AdminEventListController>();
  // The admin controller is made before server is moved away, since it is built from the server.
  controller->admin = AdminController::create(server);
  controller->server = std::move(server);
  controller->account = std::move(account);
  Log::d(kTag, "initController; account: " +
                   (controller->account ? controller->account->name : std::string("-")));
  return controller;
}

// Started with run rather than awaited, because onFirstFrame itself returns nothing.
void AdminEventListController::onFirstFrame() { run(onPostFrameCallback()); }

Task<void> AdminEventListController::onPostFrameCallback() {
  Log::d(kTag, "onPostFrameCallback");
  if (!server) co_return;
  std::string lastGroupId;
  if (auto box = userBox()) {
    // The empty default means no remembered group; a value that is not a string is ignored the
    // same way.
    Value stored = box->getValue(UserBoxEnum::moderatorLastGroupId, Value(""));
    if (stored.isString()) lastGroupId = stored.asString();
  }
  // An unknown or empty id finds no group, and then the server's first group is used, if there is
  // one.
  selectedGroup = server->getGroupById(lastGroupId);
  if (!selectedGroup && !server->groups.empty()) selectedGroup = server->groups.front();
  co_await onRefresh();
}

Task<void> AdminEventListController::onRefresh() {
  Log::d(kTag, "onRefresh()");
  // A refresh while an exchange is running returns at once, so only one exchange writes response.
  if (!server || response.isBusy) co_return;
  // The id is taken before the exchange and looked up again in the new group list, since the old
  // Group value may be stale or gone.
  const std::string groupId = selectedGroup ? selectedGroup->id : std::string();
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  ServerResponse groupsAnswer = co_await server->sGroupListRequest(account.get(), true);
  if (!server->applyGroupList(groupsAnswer)) {
    // The groups and events shown so far stay; the error says why nothing new came.
    if (!groupsAnswer.hasError())
      groupsAnswer.setErrorMessage("Die Gruppen konnten nicht geladen werden.");
    response = std::move(groupsAnswer);
    response.isBusy = false;
    updateMe();
    co_return;
  }
  // Set only after a successful group list, so showsNoGroups stays false until the server has
  // really answered.
  _groupsLoaded = true;
  selectedGroup = server->getGroupById(groupId);
  if (!selectedGroup && !server->groups.empty()) selectedGroup = server->groups.front();
  if (!selectedGroup) {
    // No group to ask for: nothing to list.
    events.emplace();
    response = std::move(groupsAnswer);
    response.isBusy = false;
    updateMe();
    co_return;
  }
  // sameGroup is true only when the earlier selection survived. For example, if that group is
  // gone, the first group is chosen, the ids differ, and a failed event load then shows no rows.
  co_await loadEvents(*selectedGroup, selectedGroup->id == groupId);
}

Task<void> AdminEventListController::onGroupsChanges(Group group) {
  selectedGroup = group;
  if (auto box = userBox()) {
    // A failed store is only logged; the group is still selected and loaded.
    StoreResult stored = box->setValue(UserBoxEnum::moderatorLastGroupId, Value(group.id));
    if (!stored)
      Log::e(kTag, "onGroupsChanges: the group could not be remembered: " + stored.error);
  }
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  // Always false: if loading fails, the previous group's events must not remain under the new
  // group.
  co_await loadEvents(std::move(group), false);
}

Task<void> AdminEventListController::loadEvents(Group group, bool sameGroup) {
  // Always from the server: the browser's cached lists carry no
  // administration info, and the lists read here are not cached for it.
  ServerResponse answer = co_await server->eventsByGroup(account.get(), group, true, true, false);
  // Another group may have been chosen while this answer was on its way.
  if (!selectedGroup || selectedGroup->id != group.id) co_return;
  if (!answer.hasError()) {
    std::vector<std::shared_ptr<VotingEvent>> read;
    for (VotingEvent& event : VotingServer::eventListOf(answer))
      read.push_back(std::make_shared<VotingEvent>(std::move(event)));
    events = std::move(read);
  } else if (!sameGroup) {
    // The events of another group are not shown under this one.
    events.reset();
  }
  response = std::move(answer);
  response.isBusy = false;
  updateMe();
}

Task<void> AdminEventListController::onEventClick(std::shared_ptr<VotingEvent> event) {
  if (!event || !selectedGroup) co_return;
  Log::d(kTag, "onEventClick(" + event->eventId + ")");
  // Set before opening, so the row is highlighted on return.
  selectedEventId = event->eventId;
  co_await openAbove(AdminEventController::create(account, event, *selectedGroup, server));
  updateMe();
  Log::d(kTag, "postOnEventClick(" + event->eventId + "; forceUpdateEvents: " +
                   (admin && admin->forceUpdateEvents ? "true" : "false"));
  // The flag is cleared only after the reload has finished.
  if (admin && admin->forceUpdateEvents) {
    co_await onRefresh();
    admin->forceUpdateEvents = false;
  }
}

Task<void> AdminEventListController::onCreateNewEvent() {
  if (!AdminController::allowed(admin.get(), EditType::eventCreate,
                                selectedGroup.value_or(Group())))
    co_return;
  // The text editor hands the new event on to the settings editor, which
  // reloads this list once the server has defined it.
  co_await openAbove(
      AdminEventEditTextController::create(account, nullptr, *selectedGroup, server));
  updateMe();
}

std::string AdminEventListController::title() const {
  // For example, a group named X gives "Veranstaltungen (X)".
  return selectedGroup ? std::string(kTitle) + " (" + selectedGroup->name + ")" : kTitle;
}

const std::vector<Group>& AdminEventListController::groups() const {
  // A static empty list keeps the returned reference valid when there is no server.
  static const std::vector<Group> none;
  return server ? server->groups : none;
}

bool AdminEventListController::showsNoGroups() const { return _groupsLoaded && groups().empty(); }

std::vector<AdminEventRow> AdminEventListController::eventRows() const {
  std::vector<AdminEventRow> rows;
  if (!events) return rows;
  for (const auto& event : *events) rows.push_back(eventRow(*event));
  return rows;
}

AdminEventRow AdminEventListController::eventRow(const VotingEvent& event) const {
  AdminEventRow row;
  row.eventId = event.eventId;
  row.date = SUtils::formatDate(event.date);
  row.title = event.name;
  row.titleLink = AdminController::allowed(admin.get(), EditType::eventEdit, event);
  row.openCount = event.votingCount.open;
  row.idleLine = "  - wartend: " + std::to_string(event.votingCount.idle);
  // Closed and finished votings are summed as ended, so 2 closed and 3 finished give "  - beendet:
  // 5".
  row.endedLine =
      "  - beendet: " + std::to_string(event.votingCount.closed + event.votingCount.finished);
  // An empty selectedEventId highlights no row, not even an event whose id is empty.
  row.highlighted = !selectedEventId.empty() && selectedEventId == event.eventId;
  return row;
}

bool AdminEventListController::showAddButton() const {
  return selectedGroup &&
         AdminController::allowed(admin.get(), EditType::eventCreate, *selectedGroup);
}

bool AdminEventListController::showSecondAddButton() const {
  // Three events show one button, four or more show two.
  return showAddButton() && events && events->size() >= 4;
}

std::shared_ptr<VotingEvent> AdminEventListController::eventById(const std::string& eventId) const {
  // A linear search over the loaded records; it returns null before any load or when the id is not
  // listed.
  if (!events) return nullptr;
  for (const auto& event : *events) {
    if (event->eventId == eventId) return event;
  }
  return nullptr;
}

}  // namespace vorlix

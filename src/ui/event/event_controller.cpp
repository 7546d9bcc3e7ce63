/*
 * Drives the event browser and the participation-code screen from one shared state: the current
 * group, its loaded events, the filters, the three code inputs and the last server response.
 * Loading runs group choice, then requestEvents, then keepEvents, with response.isBusy set around
 * the request and updateMe called before and after so the page can show progress. Rows and filter
 * results are computed from events on each call rather than stored. Tapping an event opens either
 * the code screen, kept weakly in _codeScreen, or the voting list. The code screen's submit
 * redeems a code or a user id and TAN through the wallet, and redrawAll refreshes both screens.
 */
#include "ui/event/event_controller.h"

#include <algorithm>

#include "app/main_controller.h"
#include "objects/credential.h"
#include "objects/storage/user_box.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "ui/event/event_lot_controller.h"
#include "ui/list_failure.h"
#include "ui/voting/voting_list_controller.h"
#include "ui/window.h"
#include "utils/crc_pass.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "IdController";

const char* boolText(bool value) { return value ? "true" : "false"; }

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx); e.g. "ä1" is three bytes but
// counts 2, so lengths match the characters a person sees.
int characterCount(const std::string& text) {
  int count = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

// An event is open when at least one voting has status "open"; an event with no votings counts as
// closed.
bool hasOpenVotings(const VotingEvent& event) {
  const bool open = std::any_of(event.votings.begin(), event.votings.end(),
                                [](const Voting& voting) { return voting.status == "open"; });
  Log::d(kTag, "hasOpenVotings; event: " + event.name + " => " + boolText(open));
  return open;
}

// The group an event or an account's event belongs to: its id up to the first "/".
std::string groupIdOf(const std::string& eventId) { return eventId.substr(0, eventId.find('/')); }

}  // namespace

std::shared_ptr<EventController> EventController::create(std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<EventController>();
  // Set before initController, which reads userBox from it to find the group remembered for this
  // server.
  controller->mainController = MainController::to();
  controller->initController(std::move(server));
  return controller;
}

void EventController::initController(std::shared_ptr<VotingServer> forServer) {
  Log::d(kTag, "initController");
  server = std::move(forServer);
  mode = Mode::voting;
  response = ServerResponse();
  // Cleared on init so no code typed for an earlier server or event stays in the fields.
  wipeCodeInputs();
  std::string lastGroupId;
  if (mainController && mainController->userBox && server)
    lastGroupId = mainController->userBox->getLastGroupIdByServer(*server);
  // An unknown or empty remembered id finds no group, and currentGroup falls back to emptyGroup.
  std::optional<Group> group = server ? server->getGroupById(lastGroupId) : std::nullopt;
  currentGroup = group ? *group : emptyGroup;
}

void EventController::onFirstFrame() { run(onGroupsChanges(currentGroup)); }

Task<void> EventController::onGroupsChanges(Group group) {
  // emptyGroup or a missing server means nothing to load; currentGroup keeps its old value.
  if (group.id.empty() || !server) co_return;
  currentGroup = group;
  if (mainController && mainController->userBox) {
    StoreResult stored = mainController->userBox->setLastGroupIdByServer(*server, group.id);
    // A failure to remember the group is logged but does not stop its events from loading.
    if (!stored)
      Log::e(kTag, "onGroupsChanges: the group could not be remembered: " + stored.error);
  }
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  ServerResponse answer = co_await requestEvents(group);
  // keepEvents runs before response is replaced, so the list and its failure text are in place
  // when the busy flag clears and the page redraws.
  keepEvents(answer, group);
  response = std::move(answer);
  response.isBusy = false;
  updateMe();
}

Task<ServerResponse> EventController::requestEvents(Group group, std::optional<bool> force) {
  // account is null until a voting page has been opened, so the first requests pass a null sender.
  const bool adminInfo = mainController && mainController->moderatorTools();
  return server->eventsByGroup(account.get(), group, force, adminInfo, true);
}

void EventController::keepEvents(const ServerResponse& answer, const Group& group) {
  // The server's list for the answered group is updated even when that group is no longer chosen;
  // only the screen's own list is guarded below.
  server->applyEventList(group.id, answer);
  // Another group may have been chosen while this answer was on its way.
  if (group.id != currentGroup.id) return;
  events = VotingServer::eventListOf(answer);
  eventsFailure = listFailure(kEventsFailed, answer);
}

Task<void> EventController::retryEvents() {
  // A retry while a request runs is ignored, so two loads never overlap.
  if (response.isBusy) co_return;
  co_await onGroupsChanges(currentGroup);
}

Task<void> EventController::onRefresh() {
  if (!server || response.isBusy) co_return;
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  // Ids are copied before the awaits, because the group and event are looked up again in the fresh
  // lists afterwards.
  const std::string groupId = currentGroup.id;
  const std::optional<std::string> eventId =
      currentEvent ? std::optional<std::string>(currentEvent->eventId) : std::nullopt;

  ServerResponse groupsAnswer = co_await server->sGroupListRequest(nullptr, false);
  // A refresh that fails leaves no groups to choose from.
  const bool groupsRead = server->applyGroupList(groupsAnswer);
  if (!groupsRead) server->groups.clear();
  groupsFailure = groupsRead ? std::nullopt : listFailure(kGroupsFailed, groupsAnswer);
  // If the group vanished from the fresh list, currentGroup becomes emptyGroup and the branch
  // below ends the refresh.
  std::optional<Group> group = server->getGroupById(groupId);
  currentGroup = group ? *group : emptyGroup;
  if (currentGroup.id.empty()) {
    // Nothing to ask for without a group: the group list's answer (and its
    // error) stays the screen's.
    events.clear();
    eventsFailure.reset();
    response = std::move(groupsAnswer);
    response.isBusy = false;
    currentEvent.reset();
    updateMe();
    co_return;
  }
  ServerResponse answer = co_await requestEvents(currentGroup, true);
  keepEvents(answer, currentGroup);
  response = std::move(answer);
  response.isBusy = false;
  // Only an event chosen before the refresh is restored: found again by id, else the first event
  // that passes the filters, else none.
  if (eventId) {
    currentEvent = server->getEventById(currentGroup, *eventId);
    if (!currentEvent) {
      auto active = activeEventsForGroup();
      if (!active.empty()) currentEvent = active.front();
    }
  }
  updateMe();
}

void EventController::onEventFilterOpen(bool value) {
  eventFilterOpen = value;
  updateEventFilter();
}

void EventController::onEventFilterClosed(bool value) {
  eventFilterClosed = value;
  updateEventFilter();
}

void EventController::onEventFilterWithLotCode(bool value) {
  eventFilterWithLotCode = value;
  updateEventFilter();
}

// Filters live only in the three flags; the next activeEventsForGroup call applies them, so a
// redraw is all that is needed.
void EventController::updateEventFilter() {
  Log::d(kTag, std::string("updateEventFilter => eventFilterClosed: ") +
                   boolText(eventFilterClosed) + "; eventFilterOpen: " + boolText(eventFilterOpen) +
                   "; eventFilterWithLotCode: " + boolText(eventFilterWithLotCode));
  updateMe();
}

std::vector<VotingEvent> EventController::activeEventsForGroup() const {
  std::vector<VotingEvent> active;
  for (const VotingEvent& event : events) {
    // Events without any way to take part are never shown.
    if (!event.lotCodes && !event.paperLots) continue;
    const bool open = hasOpenVotings(event);
    // With open and closed both off no event passes; e.g. open on and closed off keeps only events
    // with at least one open voting.
    if (!((eventFilterOpen && open) || (eventFilterClosed && !open))) continue;
    // Keeps events for which the wallet holds any account, valid or not.
    if (eventFilterWithLotCode && !accountForEvent(event)) continue;
    active.push_back(event);
  }
  return active;
}

std::vector<EventRow> EventController::eventRows() const {
  std::vector<EventRow> rows;
  for (const VotingEvent& event : activeEventsForGroup()) rows.push_back(eventRow(event));
  return rows;
}

EventRow EventController::eventRow(const VotingEvent& event) const {
  EventRow row;
  std::shared_ptr<Account> found = accountForEvent(event);
  const bool valid = found && found->isValidAccount();
  row.eventId = event.eventId;
  row.title = event.name;
  row.titleBold = found != nullptr;
  row.shortDescription = event.clientData.shortDescription;
  row.icon = valid ? EventRowIcon::check : found ? EventRowIcon::badgeRed : EventRowIcon::badgeGrey;
  const int64_t open = event.votingCount.open;
  // Example: votingCount.open of 5 with 2 open votings already voted by the account gives "neu: 3
  // (von 5)", bold because 3 > 0.
  if (valid) {
    int64_t voted = 0;
    for (const Voting& voting : event.votings) {
      // Votings without an id cannot be matched against the account and are not counted.
      if (voting.status == "open" && voting.id && found->isVoted(*voting.id)) {
        ++voted;
        Log::d(kTag, "openVotedCount_ : " + std::to_string(voted));
      }
    }
    const int64_t fresh = open - voted;
    row.firstLine = "neu: " + std::to_string(fresh) + " (von " + std::to_string(open) + ")";
    row.firstLineGreen = true;
    row.firstLineBold = fresh > 0;
  } else {
    row.firstLine = "offen: " + std::to_string(open);
  }
  row.secondLine = "beendet: " + std::to_string(event.votingCount.finished);
  // Compared by id, so a copy of the event from a reloaded list still matches.
  row.highlighted = selectedEvent && selectedEvent->eventId == event.eventId;
  return row;
}

std::vector<Group> EventController::groupChoices() const {
  std::vector<Group> choices;
  // The placeholder leads the list only while no group is chosen, so a chosen group cannot be
  // switched back to none.
  if (currentGroup.id.empty()) choices.push_back(emptyGroup);
  if (server) choices.insert(choices.end(), server->groups.begin(), server->groups.end());
  return choices;
}

GroupIconColor EventController::groupIconColor(const Group& group) const {
  if (!server || group.id.empty()) return GroupIconColor::none;
  bool withKey = false;
  bool withoutKey = false;
  for (const auto& entry : server->accounts) {
    // Accounts belong to a group through the part of their event id before the first '/', e.g.
    // "g1/e7" to group "g1"; an id without '/' is used whole.
    if (!entry || !entry->eventId || groupIdOf(*entry->eventId) != group.id) continue;
    (entry->privateKeyXB64Enc ? withKey : withoutKey) = true;
  }
  // Orange when the group's accounts are mixed, green when all have privateKeyXB64Enc, red when
  // none has it.
  if (withKey && withoutKey) return GroupIconColor::orange;
  if (withKey) return GroupIconColor::green;
  if (withoutKey) return GroupIconColor::red;
  return GroupIconColor::none;
}

std::shared_ptr<Account> EventController::accountForEvent(const VotingEvent& event) const {
  if (!mainController || !mainController->wallet || !server) return nullptr;
  return mainController->wallet->accountForEvent(*server, event.eventId);
}

Task<void> EventController::onEventTapped(VotingEvent event) {
  std::shared_ptr<Account> found = accountForEvent(event);
  // An account that exists but is not valid also goes to the code screen, as does a missing one.
  if (!found || !found->isValidAccount()) {
    co_await goToVotingLotPage(std::move(event));
  } else {
    co_await goToVotingPage(std::move(event));
  }
}

Task<void> EventController::goToVotingLotPage(VotingEvent event) {
  currentEvent = event;
  selectedEvent = event;
  Log::d(kTag, "goToVotingLotPage; event: " + event.eventId);
  // One event's code is never shown or sent for another.
  wipeCodeInputs();
  auto screen = EventLotController::create(
      std::static_pointer_cast<EventController>(shared_from_this()), std::move(event));
  _codeScreen = screen;
  co_await openAbove(std::move(screen));
  wipeCodeInputs();
  updateMe();
}

std::shared_ptr<Account> EventController::_accountForEvent() const {
  std::shared_ptr<Wallet> wallet = mainController ? mainController->wallet : nullptr;
  // Looks the account up through the wallet's entry matched by idHashCode; only a valid account is
  // returned, so account is null for a missing or unusable one.
  std::shared_ptr<VotingServer> entry =
      wallet && server ? wallet->getServerByIdHash(server->idHashCode()) : nullptr;
  Log::d(kTag, std::string("_accountForEvent: server exists: ") + boolText(entry != nullptr));
  std::shared_ptr<Account> found =
      entry && currentEvent ? entry->getVotingAccountForEvent(currentEvent->eventId) : nullptr;
  if (found && found->isValidAccount()) {
    Log::d(kTag, "_accountForEvent: account exists");
    return found;
  }
  Log::d(kTag, "_accountForEvent: account not exists or !isValidAccount");
  return nullptr;
}

Task<void> EventController::goToVotingPage(VotingEvent event, bool fromCodeScreen) {
  currentEvent = event;
  selectedEvent = event;
  account = _accountForEvent();
  // Resumes when the voting list closes; the code screen is closed only afterwards, returning the
  // person to the browser.
  co_await openAbove(VotingListController::create(account, server, std::move(event)));
  // From the code screen the person returns to the browser; the browser
  // itself stays and shows the counters again.
  if (fromCodeScreen) closeCodeScreen();
  redrawAll();
}

void EventController::closeCodeScreen() {
  // If the code screen is already gone the lock yields null and nothing is closed.
  if (auto screen = _codeScreen.lock()) {
    if (Window* shown = screen->window()) shown->close(*screen);
  }
}

std::shared_ptr<Account> EventController::votingAccountForCurrentEvent() const {
  return currentEvent ? accountForEvent(*currentEvent) : nullptr;
}

bool EventController::checkNamingField() const {
  if (response.isBusy || !currentEvent) return false;
  const NamingValues& rules = currentEvent->namingValues;
  // crcPass gets the pattern's length in characters, not bytes; e.g. an eight-letter pattern with
  // umlauts still passes 8.
  return crcPass(rules.crcLength, characterCount(rules.pattern), namingTextController.text);
}

bool EventController::checkCredentialField() const {
  if (response.isBusy || !currentEvent) return false;
  const CredentialValues& rules = currentEvent->credentialValues;
  return crcPass(rules.crcLength, characterCount(rules.pattern), credentialTextController.text);
}

bool EventController::checkLotCodeField() const {
  const int patternLength = currentEvent ? characterCount(currentEvent->lotCodeValues.pattern) : 0;
  // Lengths only: the code itself never reaches the log.
  Log::d(kTag, "_checkLotCodeField: length " +
                   std::to_string(characterCount(lotCodeTextController.text)) + " of " +
                   std::to_string(patternLength));
  // The length is logged before the busy check, so a check refused while busy still leaves its
  // trace.
  if (response.isBusy || !currentEvent) return false;
  return crcPass(currentEvent->lotCodeValues.crcLength, patternLength, lotCodeTextController.text);
}

bool EventController::checkUserIdAndTanFields() const {
  return checkNamingField() && checkCredentialField();
}

bool EventController::votingAllowNext() const {
  if (response.isBusy || !currentEvent) return false;
  const bool codes = currentEvent->lotCodes;
  const bool paper = currentEvent->paperLots;
  // Paper only: user id and TAN must both pass. Codes only: a valid code, or an account already in
  // the wallet, allows Next even with an empty field.
  if (paper && !codes) return checkUserIdAndTanFields();
  if (codes && !paper) return checkLotCodeField() || votingAccountForCurrentEvent() != nullptr;
  // Both kinds: the filled inputs decide; the id pair wins when both of its fields have text, and
  // an empty form never allows Next.
  if (codes && paper) {
    if (!namingTextController.text.empty() && !credentialTextController.text.empty())
      return checkUserIdAndTanFields();
    if (!lotCodeTextController.text.empty()) return checkLotCodeField();
    return false;
  }
  return false;
}

bool EventController::lotFieldEnabled() const {
  // Only events with both kinds make the inputs exclusive: text in the user id or TAN field
  // disables the code field.
  if (!currentEvent || !(currentEvent->lotCodes && currentEvent->paperLots)) return true;
  return namingTextController.text.empty() && credentialTextController.text.empty();
}

// Likewise, a typed code disables the user id and TAN fields when the event has both kinds.
bool EventController::idFieldsEnabled() const {
  if (!currentEvent || !(currentEvent->lotCodes && currentEvent->paperLots)) return true;
  return lotCodeTextController.text.empty();
}

void EventController::onInputChanged() {
  Log::d(kTag, "onInputChanged()");
  redrawAll();
}

Task<void> EventController::votingOnSubmit() {
  // Enter and the button pass the same gate; it is closed while busy.
  if (!votingAllowNext()) co_return;
  Log::d(kTag, "votingOnSubmit()");
  // Copied because the awaits below can change currentEvent while this submission runs.
  const VotingEvent event = *currentEvent;
  // Codes only, with an account for the event already in the wallet and no
  // code to redeem: straight to the votings.
  if (event.lotCodes && !event.paperLots && !checkLotCodeField() &&
      votingAccountForCurrentEvent()) {
    co_await goToVotingPage(event, true);
    co_return;
  }
  response = ServerResponse();
  response.isBusy = true;
  redrawAll();
  // The code path runs for code-only events, or for mixed events with a code typed; otherwise user
  // id and TAN are sent.
  if (event.lotCodes && (!event.paperLots || !lotCodeTextController.text.empty())) {
    co_await _requestVotingCredentialsFromLot(lotCodeTextController.text);
  } else {
    co_await _submitUserIdAndTan();
  }
}

Task<void> EventController::_requestVotingCredentialsFromLot(std::string code) {
  std::shared_ptr<Wallet> wallet = mainController ? mainController->wallet : nullptr;
  std::shared_ptr<VotingServer> current = mainController ? mainController->server : nullptr;
  const VotingEvent event = *currentEvent;
  if (!wallet) {
    // This parameter copy is cleansed on each exit once it is no longer needed; the field's own
    // text is wiped separately, after a success.
    OPENSSL_cleanse(code.data(), code.size());
    response = ServerResponse();
    response.setErrorMessage("Kein Schlüsselbund geöffnet.");
    redrawAll();
    co_return;
  }
  VotingCredentialResponse result =
      co_await wallet->requestVotingCredentialsFromLot(event, code, current);
  OPENSSL_cleanse(code.data(), code.size());
  // Only both steps reporting true count as success.
  if (result.lotOk == true && result.keySubmissionOk == true) {
    // The code is used up; the screen is not left busy behind the list.
    lotCodeTextController.wipe();
    response = ServerResponse();
    co_await goToVotingPage(event, true);
    co_return;
  }
  // Shows the response of the step that failed: the key submission if the code was accepted, else
  // the code request; one without an error gets the generic message.
  if (result.lotOk == true) {
    response = result.keySubmissionResponse.value_or(ServerResponse());
  } else {
    response = result.lotResponse.value_or(ServerResponse());
  }
  response.isBusy = false;
  if (!response.hasError()) response.setErrorMessage("Die Anmeldung ist fehlgeschlagen.");
  redrawAll();
}

Task<void> EventController::_submitUserIdAndTan() {
  std::shared_ptr<Wallet> wallet = mainController ? mainController->wallet : nullptr;
  std::shared_ptr<VotingServer> current = mainController ? mainController->server : nullptr;
  if (!wallet) {
    response = ServerResponse();
    response.setErrorMessage("Kein Schlüsselbund geöffnet.");
    redrawAll();
    co_return;
  }
  VotingCredentialResponse result =
      co_await wallet->keySubmission(credentialTextController.text, *currentEvent, current,
                                     namingTextController.text, VotingCredentialResponse());
  // The key-submission response is shown whether it succeeded or not; the busy flag is cleared in
  // both cases.
  response = result.keySubmissionResponse.value_or(ServerResponse());
  response.isBusy = false;
  if (result.keySubmissionOk == true) {
    // The TAN has done its work; the screen now shows the account.
    credentialTextController.wipe();
    namingTextController.wipe();
  } else if (!response.hasError()) {
    response.setErrorMessage("Die Anmeldung ist fehlgeschlagen.");
  }
  redrawAll();
}

void EventController::wipeCodeInputs() {
  namingTextController.wipe();
  credentialTextController.wipe();
  lotCodeTextController.wipe();
}

// The code screen is redrawn only while it is alive; its inputs and checks read this controller's
// state.
void EventController::redrawAll() {
  updateMe();
  if (auto screen = _codeScreen.lock()) screen->updateMe();
}

}  // namespace vorlix

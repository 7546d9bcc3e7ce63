#pragma once
// The event browser: the groups of the current server, the events of the
// chosen group the person can take part in, and for each whether the wallet
// holds an account for it and how many open votings wait for an answer.
// The same controller serves the participation-code screen opened from
// here (EventLotController): its inputs, checks and the redemption.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/group.h"
#include "objects/voting_event.h"
#include "ui/screen_controller.h"
#include "utils/text_input.h"

namespace vorlix {

class EventLotController;
class MainController;
class VotingServer;

// Which accounts the server entry holds for the events of a group.
enum class GroupIconColor {
  none,    // no account for an event of the group
  green,   // every such account holds its protected key-agreement key
  red,     // none of them does
  orange,  // both kinds
};

// The leading icon of an event row.
enum class EventRowIcon {
  check,      // a valid account for the event
  badgeRed,   // an account that cannot be used
  badgeGrey,  // no account yet
};

// What an event row shows; the page only draws it.
struct EventRow {
  bool operator==(const EventRow& other) const = default;

  std::string eventId;
  std::string title;
  bool titleBold = false;  // the wallet holds an account for the event
  std::string shortDescription;
  EventRowIcon icon = EventRowIcon::badgeGrey;
  std::string firstLine;  // "neu: N (von O)" or "offen: O"
  bool firstLineGreen = false;
  bool firstLineBold = false;
  std::string secondLine;    // "beendet: F"
  bool highlighted = false;  // the event opened last
};

class EventController : public Screen<EventController> {
 public:
  static constexpr const char* kTitle = "Veranstaltungen & Abstimmungen";
  static constexpr const char* kGroupCardTitle = "Bitte wähle eine Gruppe aus";
  // The drop-down's entry while no group is chosen.
  static constexpr const char* kNoGroupChosen = "Keine Gruppe gewählt";
  static constexpr const char* kFilterLabel = "Veranstaltungsfilter:";
  static constexpr const char* kFilterOpen = "laufende";
  static constexpr const char* kFilterClosed = "beendete";
  static constexpr const char* kFilterWithLotCode = "mit Zugangsdaten";
  static constexpr const char* kNoEvents =
      "In dieser Gruppe finden zur Zeit keine Veranstaltung statt.";
  static constexpr const char* kEventCardTitle =
      "Bitte wähle die Veranstaltung, an der Du teilnehmen möchten: ";
  static constexpr const char* kRefresh = "Aktualisieren";
  static constexpr const char* kGroupsFailed = "Die Gruppen konnten nicht geladen werden";
  static constexpr const char* kEventsFailed = "Die Veranstaltungen konnten nicht geladen werden";

  ServerResponse response;
  std::shared_ptr<VotingServer> server;
  Mode mode = Mode::voting;
  // The account of the event last opened with goToVotingPage; also the
  // sender of event-list requests.
  std::shared_ptr<Account> account;
  Group currentGroup;
  Group emptyGroup;
  std::optional<VotingEvent> selectedEvent;
  std::optional<VotingEvent> currentEvent;
  std::vector<VotingEvent> events;
  bool eventFilterOpen = true;
  bool eventFilterClosed = false;
  bool eventFilterWithLotCode = false;
  // Why the group list or the current group's events are empty after a
  // failed request, until they are loaded again.
  std::optional<std::string> groupsFailure;
  std::optional<std::string> eventsFailure;
  std::shared_ptr<MainController> mainController;
  // The inputs of the participation-code screen: user id, TAN, code.
  TextInput namingTextController;
  TextInput credentialTextController;
  TextInput lotCodeTextController;

  // A browser for the server on MainController::to(), initialised.
  static std::shared_ptr<EventController> create(std::shared_ptr<VotingServer> server);

  // Loads the events of the remembered group.
  void onFirstFrame() override;

  void initController(std::shared_ptr<VotingServer> forServer);
  // Chooses the group (remembered for the server) and loads its events from
  // the server; nothing for a group without id.
  Task<void> onGroupsChanges(Group group);
  // The server's answer for the group: the cache only when force is false.
  Task<ServerResponse> requestEvents(Group group, std::optional<bool> force = std::nullopt);
  // Reloads the group list and the events of the current group.
  Task<void> onRefresh();
  // "Erneut versuchen" under a failed event list: asks for the current
  // group's events again.
  Task<void> retryEvents();

  void onEventFilterOpen(bool value);
  void onEventFilterClosed(bool value);
  void onEventFilterWithLotCode(bool value);

  // The events of the current group that pass the filters, in order.
  [[nodiscard]] std::vector<VotingEvent> activeEventsForGroup() const;
  // The rows of activeEventsForGroup.
  [[nodiscard]] std::vector<EventRow> eventRows() const;
  [[nodiscard]] EventRow eventRow(const VotingEvent& event) const;
  // The drop-down entries: the placeholder first while no group is chosen.
  [[nodiscard]] std::vector<Group> groupChoices() const;
  [[nodiscard]] GroupIconColor groupIconColor(const Group& group) const;

  // The wallet's voting account for the event (valid or not).
  [[nodiscard]] std::shared_ptr<Account> accountForEvent(const VotingEvent& event) const;
  // A row was chosen: the code screen without a usable account, else the
  // event's votings.
  Task<void> onEventTapped(VotingEvent event);
  // Opens the participation-code screen for the event; its inputs start empty.
  Task<void> goToVotingLotPage(VotingEvent event);
  // Opens the event's voting list with the event's valid account, if any.
  // Opened from the code screen, that screen closes as well when the list
  // closes, so the person is back in the browser.
  Task<void> goToVotingPage(VotingEvent event, bool fromCodeScreen = false);

  // The participation-code screen (on currentEvent).
  [[nodiscard]] std::shared_ptr<Account> votingAccountForCurrentEvent() const;
  [[nodiscard]] bool votingAllowNext() const;
  [[nodiscard]] bool lotFieldEnabled() const;
  [[nodiscard]] bool idFieldsEnabled() const;
  void onInputChanged();
  // "Anmelden" and Enter in the code field: passes the same gate as the
  // button (votingAllowNext), so nothing unchecked is sent and nothing
  // twice while a request runs.
  Task<void> votingOnSubmit();

  [[nodiscard]] bool checkNamingField() const;
  [[nodiscard]] bool checkCredentialField() const;
  [[nodiscard]] bool checkLotCodeField() const;
  [[nodiscard]] bool checkUserIdAndTanFields() const;

  // Draws the browser and, when shown, the code screen.
  void redrawAll();

 protected:
  void wipeInput() override { wipeCodeInputs(); }

 private:
  friend class EventLotController;
  void updateEventFilter();
  void wipeCodeInputs();
  void keepEvents(const ServerResponse& answer, const Group& group);
  Task<void> _requestVotingCredentialsFromLot(std::string code);
  Task<void> _submitUserIdAndTan();
  [[nodiscard]] std::shared_ptr<Account> _accountForEvent() const;
  void closeCodeScreen();

  std::weak_ptr<EventLotController> _codeScreen;
};

}  // namespace vorlix

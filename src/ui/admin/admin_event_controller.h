#pragma once
// The overview of one administered event: its data, the counters of its
// participation codes and member invitations, and its votings, which the
// administrator starts, ends and counts from here, reorders, and opens.
// It leads to every administrative screen of the event.
//
// The event is the shared record of the event list: both screens see the
// same record, which outlives whichever of them goes first.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/group.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/admin/admin_controller.h"
#include "ui/admin/lot_controller.h"
#include "ui/admin/participant_controller.h"
#include "ui/screen_controller.h"

namespace vorlix {

// What a voting row shows; the page only draws it.
struct AdminVotingRow {
  bool operator==(const AdminVotingRow& other) const = default;

  std::string votingId;
  std::string title;
  bool titleLink = false;  // the votings may be edited
  VotingStatusIcon statusIcon{};
  std::string statusAction;  // what the status button does, for screen readers
  std::string typeTitle;
  std::string statusLine;    // "Status: aktiv"
  std::string periodLine;    // "dd.MM.yy HH:mm - dd.MM.yy HH:mm", "-/-" for a missing end
  bool highlighted = false;  // the voting opened last
};

// Entries of the event's local stores: the code store (codes) and the
// member store (members, and those whose code was delivered). None while
// the store is not open; the code and member screens' controllers fill
// them once they hold the stores open.
struct LocalStoreCounts {
  std::optional<int64_t> codes;
  std::optional<int64_t> members;
  std::optional<int64_t> delivered;
};

class AdminEventController : public Screen<AdminEventController> {
 public:
  static constexpr const char* kPreview = "Veranstaltungsvorschau";
  static constexpr const char* kRefresh = "Aktualisieren";
  static constexpr const char* kCodesTitle = "Teilnahmecodes";
  static constexpr const char* kManageCodes = "Codes verwalten";
  static constexpr const char* kMembersTitle = "Interne Einladungen";
  static constexpr const char* kVotingsTitle = "Abstimmungen";
  static constexpr const char* kAddVoting = "Neue Abstimmung";
  static constexpr const char* kNoAccount = "Kein Schlüsselbund geöffnet.";

  std::shared_ptr<Account> account;
  std::shared_ptr<VotingEvent> event;
  Group group;
  std::shared_ptr<VotingServer> server;
  std::shared_ptr<AdminController> admin;
  // The last exchange: busy flag and error message of the screen.
  ServerResponse response;
  // The voting opened last; its row is highlighted.
  std::string lastVotingId;
  // Identifies the scrolling body of this opening of the overview.
  std::string scrollBodyKey;
  LocalStoreCounts localCounts;
  // The event's code store, open while the overview is; its count fills
  // localCounts.codes.
  std::shared_ptr<LotController> lots;
  // The event's member store, open while the overview is; it fills
  // localCounts.members and localCounts.delivered.
  std::shared_ptr<ParticipantController> members;

  static std::shared_ptr<AdminEventController> create(std::shared_ptr<Account> account,
                                                      std::shared_ptr<VotingEvent> event,
                                                      Group group,
                                                      std::shared_ptr<VotingServer> server);

  void onFirstFrame() override;
  // Reads the event, its counters and its votings (in their order) again.
  Task<void> requestEventDetails();
  // Opens the voting editor for the voting, or for a new one; reloads the
  // event afterwards when a voting was saved or changed there.
  Task<void> onGoToVoting(std::optional<Voting> voting);
  // The status button: the results of a counted voting, else the question
  // and the change of its status.
  Task<void> onVotingStatusChanged(Voting voting);
  [[nodiscard]] bool allowChangeStatus(const Voting& voting) const;
  // Moves the voting at oldIndex to newIndex (the gap before the voting
  // that is at newIndex now; one past the last for the end) and sends the
  // new order. A refused order is reloaded from the server.
  Task<void> onVotingReorder(int oldIndex, int newIndex);
  Task<void> onEventEditText();
  Task<void> onEventEditSettings();
  Task<void> onManageCodes();
  Task<void> onMembers();
  // The event's voting list as participants see it.
  Task<void> onEventPreview();

  [[nodiscard]] const std::string& title() const { return event->name; }
  [[nodiscard]] std::string eventDate() const;
  // The cards' lines and which of their buttons exist.
  [[nodiscard]] bool eventEditable() const;
  [[nodiscard]] std::vector<std::string> codeCardLines() const;
  [[nodiscard]] bool showManageCodes() const;
  [[nodiscard]] bool codeSettingsEditable() const;
  [[nodiscard]] std::vector<std::string> memberCardLines() const;
  [[nodiscard]] bool membersManageable() const;
  [[nodiscard]] bool showAddVoting() const;
  // A second add button below a list of more than four votings.
  [[nodiscard]] bool showSecondAddVoting() const;
  [[nodiscard]] bool votingsReorderable() const;
  [[nodiscard]] std::vector<AdminVotingRow> votingRows() const;
  [[nodiscard]] std::optional<Voting> votingById(const std::string& votingId) const;
  // Takes over a voting that the editor saved or read: its row, or a new
  // row at the end for a new voting.
  void applyAcceptedVoting(const Voting& voting);

 private:
  bool allow(EditType editType) const;
  void openCodeStore();
  void openMemberStore();
};

}  // namespace vorlix

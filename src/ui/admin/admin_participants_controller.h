#pragma once
// The member screen of one administered event ("Interne Einladungen"):
// importing members from pasted text, looking up their participant ids and
// keys, searching the list, and depositing a participation code for every
// member with a key, encrypted so that only that member can read it.
//
// It works on the event overview's ParticipantController (member store) and
// LotController (code store); both stay open while the overview is.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/participant.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/admin/lot_controller.h"
#include "ui/admin/participant_controller.h"
#include "ui/screen_controller.h"

namespace vorlix {

// What an import of pasted members did.
struct MemberImportResult {
  int64_t total = 0;     // lines that named a member
  int64_t imported = 0;  // members not stored before
  int64_t rejected = 0;  // ids too long or holding control characters
  // Set when nothing was taken (no store, a failed write, too long a text).
  std::optional<std::string> error;

  // "Mitglieder gesamt: n\nMitglieder importiert: m", or the error.
  [[nodiscard]] std::string message() const;
};

// What a sending of codes did.
struct DepositReport {
  ServerResponse response;  // the last envelope's, or the first failure's
  int64_t sent = 0;         // deposits the server accepted
  int64_t envelopes = 0;    // envelopes sent
  // Members left out, with the reason (German), e.g. a key without X25519.
  std::vector<std::string> skipped;
};

// What the member detail dialog shows.
struct MemberDetail {
  std::string memberId;
  std::string heading;        // "Mitgliedsnummer: <id>"
  std::string participantId;  // "" when none
  std::string publicKey;      // "" when none
  std::string codeText;       // the assigned code, "" when none
  bool delivered = false;
  std::string sendLabel;  // "Senden" or "Erneut senden"
  bool sendEnabled = false;
  bool deleteEnabled = false;
};

// One row of the member list.
struct MemberRow {
  std::string id;
  bool hasKey = false;
  bool delivered = false;
  bool operator==(const MemberRow& other) const = default;
};

class AdminParticipantsController : public Screen<AdminParticipantsController> {
 public:
  static constexpr const char* kTitle = "Interne Einladungen";
  static constexpr const char* kMembersCard = "Mitglieder";
  static constexpr const char* kSearchHint = "Nach Mitglied suchen";
  static constexpr const char* kAddMembers = "Mitglieder hinzufügen";
  static constexpr const char* kSendInvitations = "Einladungen versenden";
  static constexpr const char* kReCheck = "Liste aktualisieren";
  static constexpr const char* kAvailableCodes = "Verfügbare Teilnahmecodes:";
  static constexpr const char* kManageCodes = "Codes verwalten";
  static constexpr const char* kFetchKey = "PubKey abrufen";
  static constexpr const char* kSend = "Senden";
  static constexpr const char* kSendAgain = "Erneut senden";
  static constexpr const char* kDelete = "Löschen";
  static constexpr const char* kCancel = "Abbrechen";
  static constexpr const char* kImportTitle = "Mitglieder Import";
  static constexpr const char* kSendTitle = "Teilnahmecodes Versand";
  static constexpr const char* kDeleteTitle = "Mitglied löschen";
  static constexpr const char* kDeleteQuestion =
      "Bist Du sicher, dass Du das Mitglied löschen möchtest?";
  static constexpr const char* kNoFreeCode = "Es ist kein freier Teilnahmecode mehr vorhanden.";
  static constexpr const char* kNoCodeStore = "Der Codespeicher ist nicht geöffnet.";
  static constexpr const char* kBusy = "Es läuft bereits eine Anfrage.";

  // Bounds of a pasted member list.
  static constexpr size_t kMaxImportLines = 100'000;
  static constexpr size_t kMaxIdBytes = 200;

  std::shared_ptr<Account> account;
  std::shared_ptr<VotingEvent> event;
  std::shared_ptr<ParticipantController> pController;
  std::shared_ptr<LotController> lotController;
  std::shared_ptr<VotingServer> server;
  // The last exchange: busy flag and error message of the screen.
  ServerResponse response;
  // The search text and its result; no result while no text is entered.
  std::string searchText;
  std::optional<std::vector<Participant>> searchResult;

  static std::shared_ptr<AdminParticipantsController> create(
      std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event,
      std::shared_ptr<ParticipantController> pController,
      std::shared_ptr<LotController> lotController, std::shared_ptr<VotingServer> server);

  // "Mitglieder hinzufügen": asks for the pasted list, imports it, looks up
  // the new members and tells the counts.
  Task<void> onAddParticipants();
  // Stores the members named in the text that are not stored yet, in one
  // batch; the new ones in text order through `added`.
  MemberImportResult importParticipants(std::string_view text,
                                        std::vector<Participant>* added = nullptr);
  // The member ids of a pasted text, in order, with repeats (pure).
  static std::vector<std::string> memberIdsFromText(std::string_view text);
  // One line's member id, "" when the line names none (pure).
  static std::string memberIdFromLine(std::string_view line);

  // "Einladungen versenden": deposits codes for every member with a key
  // whose code was not deposited yet, and tells how many were accepted.
  Task<void> onSendLotCodes();
  // Assigns (or keeps) a code for each member, and deposits the codes in
  // envelopes of at most ParticipantController::kMaxBatch members. Members
  // whose deposit the server accepted are saved as delivered.
  Task<DepositReport> sendLotCodes(std::vector<Participant> members);

  // "Liste aktualisieren": ids and keys of all members again.
  Task<void> onReCheckParticipants();
  // The refresh button.
  Task<void> onRefresh();
  void onParticipantSearch(std::string text);
  // "Codes verwalten": the code screen; redraws when it closes.
  Task<void> onManageCodes();

  // The list shown: the search result, or all members.
  [[nodiscard]] std::vector<Participant> visibleParticipants() const;
  [[nodiscard]] std::vector<MemberRow> visibleRows() const;
  // Event card.
  [[nodiscard]] std::string eventName() const;
  [[nodiscard]] std::string membersLine() const;       // "Vorgemerkte Mitglieder: n"
  [[nodiscard]] std::string validMembersLine() const;  // "Gültige Mitglieder: n"
  [[nodiscard]] int64_t availableCodes() const;        // codes with status 1; 0 without store
  // Buttons of the member card.
  [[nodiscard]] bool showSendInvitations() const;
  [[nodiscard]] bool allowSendInvitations() const;
  [[nodiscard]] bool showReCheck() const;

  // The member detail dialog and its actions; each action ends with the
  // screen redrawn, and the page opens the dialog again (except after a
  // deletion, which answers whether the member was deleted).
  [[nodiscard]] MemberDetail detailFor(const Participant& member) const;
  Task<void> onFetchKey(Participant member);
  Task<void> onSendOne(Participant member);
  Task<bool> onDelete(Participant member);

 private:
  void setBusy(bool busy);
  void refreshSearch();
};

}  // namespace vorlix

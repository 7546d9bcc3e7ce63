#pragma once
// The voting editor: shows one voting of an administered event, lets the
// administrator edit it while it is prepared, sends the definition or the
// update, changes its status, and exports it to or imports it from a text
// file.
//
// The editor works on its own copy of the voting. What the server accepted
// is kept apart (`accepted`), by value, for the overview to take over when
// the editor closes; a refused save never shows as saved anywhere.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/admin/admin_controller.h"
#include "ui/screen_controller.h"
#include "utils/text_input.h"

namespace vorlix {

// One entry of a date drop-down. Choosing it sets the date (`date`), clears
// it (`remove`) or lets the person pick a new moment (`pickNew`).
struct VotingDateEntry {
  enum class Kind { date, remove, pickNew };
  bool operator==(const VotingDateEntry& other) const = default;

  Kind kind = Kind::date;
  std::optional<DateTime> date;  // for `date`; none for the entry "no date"
  std::string label;
};

class AdminVotingController : public Screen<AdminVotingController> {
 public:
  static constexpr const char* kTitle = "Abstimmung";
  static constexpr const char* kTitleExists = "Diese Überschrift existiert bereits";
  static constexpr const char* kRemoveDate = "Entfernen";
  static constexpr const char* kNewDate = "Neues Datum";
  static constexpr const char* kDiscardQuestion = "Änderungen verwerfen?";
  static constexpr const char* kDeleteOptionQuestion = "Abstimmungs-Option löschen?";
  static constexpr const char* kImport = "Abstimmung importieren";
  static constexpr const char* kExport = "Abstimmung exportieren";
  static constexpr const char* kSavedFile = "Die Datei wurde gespeichert in: ";
  static constexpr const char* kExportFailed = "Die Datei konnte nicht gespeichert werden.";
  static constexpr const char* kNotAVoting =
      "Die Datei enthält keine Abstimmung und wurde nicht übernommen.";
  static constexpr const char* kPastMoment =
      "Der gewählte Zeitpunkt liegt nicht mindestens eine Minute in der Zukunft.";
  static constexpr const char* kEndBeforeStart =
      "Das Ende der Abstimmung muss nach ihrem Beginn liegen.";
  static constexpr const char* kNoAccount = "Kein Schlüsselbund geöffnet.";
  static constexpr const char* kNoVotingId =
      "Der Server hat die Abstimmung angenommen, aber keine Voting-Id genannt.";
  // Field limits in characters.
  static constexpr std::size_t kMaxTitle = 200;
  static constexpr std::size_t kMaxShortDescription = 500;
  static constexpr std::size_t kMaxOptionTitle = 400;
  static constexpr std::size_t kMaxOptionDescription = 4000;
  static constexpr std::size_t kMaxOptionLink = 400;
  static constexpr std::size_t kMaxOptions = 200;

  std::shared_ptr<Account> account;
  std::shared_ptr<VotingEvent> event;
  std::shared_ptr<VotingServer> server;
  std::shared_ptr<AdminController> admin;
  ServerResponse response;
  // The editor's own copy of the voting.
  Voting voting;
  // Hash of the state last saved or read from the server.
  std::string savedHash;
  bool editMode = false;
  std::optional<std::string> titleError;
  std::string scrollBodyKey;
  TextInput titleTextController;
  TextInput shortDescriptionTextController;
  // The voting as the server last accepted or reported it on this screen;
  // none while nothing was saved or read here.
  std::optional<Voting> accepted;

  // A new voting when none is given.
  static std::shared_ptr<AdminVotingController> create(std::shared_ptr<Account> account,
                                                       std::shared_ptr<VotingEvent> event,
                                                       std::shared_ptr<VotingServer> server,
                                                       std::optional<Voting> voting);

  [[nodiscard]] bool allowEdit() const;
  [[nodiscard]] bool allowChangeStatus() const;
  [[nodiscard]] bool allowSave() const;
  // Another voting of the event (a different id; a new voting has none)
  // has this voting's title.
  [[nodiscard]] bool votingNameExists() const;
  // Why the two dates cannot be saved together; none when they can.
  [[nodiscard]] std::optional<std::string> periodError() const;
  [[nodiscard]] bool hasUnsavedChanges() const { return voting.hash() != savedHash; }
  [[nodiscard]] std::string saveButtonLabel() const;
  [[nodiscard]] std::string eventDate() const;
  [[nodiscard]] std::string periodText(bool isStart) const;

  void setEditMode();
  void onVotingTitleChanged(TextInput value);
  void onVotingShortDescriptionChanged(TextInput value);
  void onVotingTypeChanged(std::string type);

  // The entries of a date drop-down and the index of the current one.
  [[nodiscard]] std::vector<VotingDateEntry> getVotingDates(bool isStart) const;
  [[nodiscard]] std::size_t selectedDateIndex(bool isStart) const;
  // Candidate moments: the future starts (or ends) of the event's votings.
  [[nodiscard]] std::vector<DateTime> candidateDates(bool isStart) const;
  Task<void> onDateChanged(VotingDateEntry entry, bool isStart);

  Task<void> onVotingDescriptionEdit();
  // The rendered description above this screen (read-only mode).
  void onDescriptionPreview();
  void onAddVotingOption();
  void onVotingOptionStartEdit(const std::string& localKey);
  // A field of the option changed (submit false) or the option was
  // confirmed (submit true; an option without name and description goes).
  void onVotingOptionChanged(const std::string& localKey, bool submit, std::string linkUrl,
                             std::string shortDescription, std::string title);
  Task<void> onVotingOptionDelete(std::string localKey);
  // Moves the option at oldIndex into the gap before newIndex (one past the
  // last for the end).
  void onVotingOptionReorder(int oldIndex, int newIndex);
  // The keyboard's move: one place up (-1) or down (+1).
  void onVotingOptionMove(const std::string& localKey, int delta);

  // Saves; closes with true after a save from the bottom button.
  Task<void> onVotingSave(bool close);
  Task<void> requestVotingDetails();
  // The status button: starts, ends or counts the voting after the
  // question; a counted voting shows its results.
  Task<void> onVotingStatusChang();
  Task<void> onExportVoting();
  Task<void> onImportVoting();

  // The export file's name: "Vorlix-Voting--{event id}--{yyMMdd-HHmm}.txt".
  [[nodiscard]] std::string exportFileName(DateTime now) const;
  // The text of the export file.
  [[nodiscard]] std::optional<std::string> exportText() const;
  // A voting file read for import: the voting as a new one, or why it is
  // refused.
  struct ImportResult {
    std::optional<Voting> voting;
    std::string error;
  };
  [[nodiscard]] static ImportResult readImport(const std::string& text);

  bool onWillPop() override;

 protected:
  void wipeInput() override;

 private:
  Task<void> _discard();
  Task<std::optional<DateTime>> _pickDate(bool isStart);
  void _setBusy();
  void _fail(std::string message);
  [[nodiscard]] VotingOption* _option(const std::string& localKey);
  bool _asking = false;
};

}  // namespace vorlix

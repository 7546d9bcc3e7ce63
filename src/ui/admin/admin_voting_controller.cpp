/*
 * The controller behind the screen that creates or edits one voting of an event: title, short
 * description, type, period, options and a markdown description, plus saving, status changes and
 * file export and import. All edits go into the working copy `voting`, and every handler ends with
 * updateMe() so the page redraws from it. A save sends a copy of that voting and, once the server
 * accepts it, records savedHash and accepted from that copy. `response` carries the busy flag and
 * the last error, and `editMode` gates every editing handler. Leaving the screen goes through
 * onWillPop, which first closes open option editors and then asks before unsaved changes are
 * dropped.
 */
#include "ui/admin/admin_voting_controller.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include "message_type/voting_definition.h"
#include "ui/admin/admin_markdown_controller.h"
#include "ui/admin/voting_change_status.h"
#include "ui/alert_dialog_error_box.h"
#include "ui/files/file_action.h"
#include "ui/files/save_file.h"
#include "ui/markdown/markdown_view_controller.h"
#include "ui/voting_result/voting_result_controller.h"
#include "ui/window.h"
#include "objects/voting_type.h"
#include "utils/log.h"
#include "utils/s_utils.h"
#include "utils/utf8_offset.h"
#include "utils/yaml_converter.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminVotingController";
// How long the "saved to" notice stays visible after an export.
constexpr std::chrono::milliseconds kNoticeDuration{3500};
// A picked moment must be at least this far after the current time, as _pickDate checks.
constexpr auto kMinimumLead = std::chrono::minutes(1);

// Titles are compared after trimming, so "Wahl " and "Wahl" count as the same title; the
// comparison stays case-sensitive.
bool sameTitle(const std::string& a, const std::string& b) {
  return SUtils::trim(a) == SUtils::trim(b);
}

// The local calendar day of a moment, taken from toLocal.
CalendarDate dayOf(DateTime time) {
  const LocalDateTime local = toLocal(time);
  return {local.year, local.month, local.day};
}

// The local day 24 hours after a moment, used as the suggested day when nothing is set yet.
CalendarDate dayAfter(DateTime time) { return dayOf(time + std::chrono::hours(24)); }

// Measures the text with utf8Length rather than its byte size, so the limits count encoded
// characters.
bool tooLong(const std::string& text, std::size_t limit) {
  return static_cast<std::size_t>(utf8Length(text)) > limit;
}

std::string withoutLonelyScheme(std::string url) {
  url = SUtils::trim(url);
  if (url == "http://" || url == "https://") url.clear();
  return url;
}

}  // namespace

// A null event is replaced by an empty VotingEvent, so later code can dereference `event` without
// a check.
std::shared_ptr<AdminVotingController> AdminVotingController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event,
    std::shared_ptr<VotingServer> server, std::optional<Voting> voting) {
  auto controller = std::make_shared<AdminVotingController>();
  controller->account = std::move(account);
  controller->event = event ? std::move(event) : std::make_shared<VotingEvent>();
  controller->server = std::move(server);
  controller->admin = AdminController::to();
  if (voting) controller->voting = std::move(*voting);
  // Votes are cleared before the hash is taken, so savedHash describes the same state the screen
  // edits.
  controller->voting.votes.clear();
  controller->savedHash = controller->voting.hash();
  controller->titleTextController.setText(controller->voting.title);
  controller->shortDescriptionTextController.setText(
      controller->voting.clientData.shortDescription);
  // A voting that already has an id opens read-only; setEditMode switches it to editing later if
  // allowed.
  controller->editMode =
      AdminController::allowed(controller->admin.get(), EditType::votingEdit, *controller->event) &&
      !controller->voting.hasId();
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // The millisecond timestamp gives each opening of the screen its own scroll key.
  controller->scrollBodyKey = "admin_voting;" + std::to_string(now);
  return controller;
}

bool AdminVotingController::allowEdit() const {
  // Both the event and the voting must permit editing; AdminController::allowed receives a raw
  // pointer that may be null.
  return AdminController::allowed(admin.get(), EditType::votingEdit, *event) &&
         AdminController::allowed(admin.get(), EditType::votingEdit, voting);
}

bool AdminVotingController::allowChangeStatus() const {
  // Without an admin controller, status changes are never allowed.
  return admin && admin->allowChangeStatus(*event, voting);
}

bool AdminVotingController::allowSave() const {
  // Every condition must hold: a trimmed title, a non-empty type, at least one named option, a
  // unique title, a valid period and no request in flight.
  const bool namedOption =
      std::any_of(voting.options.begin(), voting.options.end(),
                  [](const VotingOption& option) { return !SUtils::trim(option.name).empty(); });
  return !SUtils::trim(titleTextController.text).empty() && voting.type && !voting.type->empty() &&
         namedOption && !votingNameExists() && !periodError() && !response.isBusy;
}

bool AdminVotingController::votingNameExists() const {
  // For a new voting without an id, every listed voting is compared, so a clash with any existing
  // title blocks saving.
  for (const Voting& other : event->votings) {
    // The same voting as stored in the event's list is no other voting.
    if (voting.hasId() && other.id == voting.id) continue;
    if (sameTitle(other.title, voting.title)) return true;
  }
  return false;
}

std::optional<std::string> AdminVotingController::periodError() const {
  // Only checked when both ends are set; an end equal to the start also counts as an error.
  if (voting.periodStart && voting.periodEnd && *voting.periodEnd <= *voting.periodStart)
    return std::string(kEndBeforeStart);
  return std::nullopt;
}

std::string AdminVotingController::saveButtonLabel() const {
  return voting.hasId() ? "Abstimmung ändern" : "Abstimmung einrichten";
}

std::string AdminVotingController::eventDate() const { return SUtils::formatDate(event->date); }

std::string AdminVotingController::periodText(bool isStart) const {
  const auto& date = isStart ? voting.periodStart : voting.periodEnd;
  // "-/-" marks an unset start or end.
  return date ? SUtils::formatDateTimeShort(date) : "-/-";
}

void AdminVotingController::setEditMode() {
  if (!allowEdit()) return;
  editMode = true;
  updateMe();
}

void AdminVotingController::onVotingTitleChanged(TextInput value) {
  // The trimmed text goes into voting.title, and the title clash is re-checked on every change so
  // the error shows while typing.
  titleTextController = std::move(value);
  voting.title = SUtils::trim(titleTextController.text);
  titleError = votingNameExists() ? std::optional<std::string>(kTitleExists) : std::nullopt;
  updateMe();
}

void AdminVotingController::onVotingShortDescriptionChanged(TextInput value) {
  shortDescriptionTextController = std::move(value);
  voting.clientData.shortDescription = shortDescriptionTextController.text;
  updateMe();
}

void AdminVotingController::onVotingTypeChanged(std::string type) {
  voting.type = std::move(type);
  updateMe();
}

std::vector<DateTime> AdminVotingController::candidateDates(bool isStart) const {
  // Offers the future start or end dates of the event's votings, deduplicated and sorted by the
  // set; past dates are dropped.
  const DateTime now = dateTimeNow();
  std::set<DateTime> dates;
  for (const Voting& other : event->votings) {
    const auto& date = isStart ? other.periodStart : other.periodEnd;
    if (date && *date > now) dates.insert(*date);
  }
  const auto& own = isStart ? voting.periodStart : voting.periodEnd;
  // The voting's own date is added only while it has no id.
  if (!voting.hasId() && own && *own > now) dates.insert(*own);
  return {dates.begin(), dates.end()};
}

std::vector<VotingDateEntry> AdminVotingController::getVotingDates(bool isStart) const {
  using Kind = VotingDateEntry::Kind;
  const auto& current = isStart ? voting.periodStart : voting.periodEnd;
  std::vector<VotingDateEntry> entries;
  bool currentListed = false;
  for (DateTime date : candidateDates(isStart)) {
    if (current && *current == date) currentListed = true;
    entries.push_back({Kind::date, date, SUtils::formatDateTimeShort(date)});
  }
  if (current) entries.push_back({Kind::remove, std::nullopt, kRemoveDate});
  entries.push_back({Kind::pickNew, std::nullopt, kNewDate});
  if (!currentListed) {
    entries.insert(entries.begin(), VotingDateEntry{Kind::date, current,
                                                    current ? SUtils::formatDateTimeShort(current)
                                                            : std::string()});
  }
  return entries;
}

std::size_t AdminVotingController::selectedDateIndex(bool isStart) const {
  const auto& current = isStart ? voting.periodStart : voting.periodEnd;
  // An unset current date matches the empty front entry, because both hold nullopt; without any
  // match the index falls back to 0.
  const auto entries = getVotingDates(isStart);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind == VotingDateEntry::Kind::date && entries[i].date == current) return i;
  }
  return 0;
}

Task<void> AdminVotingController::onDateChanged(VotingDateEntry entry, bool isStart) {
  std::optional<DateTime> chosen;
  switch (entry.kind) {
    // "remove" clears the date, "date" takes the entry's moment, and "pick new" waits for the
    // dialogs.
    case VotingDateEntry::Kind::remove:
      chosen = std::nullopt;
      break;
    case VotingDateEntry::Kind::date:
      chosen = entry.date;
      break;
    case VotingDateEntry::Kind::pickNew: {
      std::optional<DateTime> picked = co_await _pickDate(isStart);
      // A cancelled or refused pick leaves the date as it was.
      if (!picked) {
        updateMe();
        co_return;
      }
      chosen = picked;
      break;
    }
  }
  (isStart ? voting.periodStart : voting.periodEnd) = chosen;
  updateMe();
}

// Asks for a day and then a time. It returns nullopt on cancel, when the window is gone, or after
// showing an alert for a refused moment.
Task<std::optional<DateTime>> AdminVotingController::_pickDate(bool isStart) {
  Log::d(kTag, std::string("onDateOpen; isStartDate:") + (isStart ? "true" : "false"));
  Window* shown = window();
  if (!shown) co_return std::nullopt;
  const DateTime now = dateTimeNow();
  const CalendarDate today = dayOf(now);
  // Example: a today in year Y gives the 1st of January of Y+10 as the last selectable day.
  const CalendarDate tenYearsAhead{today.year + 10, 1, 1};
  const std::optional<DateTime> start = voting.periodStart;
  const std::optional<DateTime> end = voting.periodEnd;
  DateRange range;
  std::optional<CalendarDate> initial;
  // A start can be picked from today up to the end's day; an end from the start's day (or today)
  // onwards. The suggested day is the existing date, else the day after the start or after now.
  if (isStart) {
    range.first = today;
    range.last = end ? dayOf(*end) : tenYearsAhead;
    initial = start ? dayOf(*start) : dayAfter(now);
  } else {
    range.first = start ? dayOf(*start) : today;
    range.last = tenYearsAhead;
    initial = end ? dayOf(*end) : start ? dayAfter(*start) : dayAfter(now);
  }
  std::optional<CalendarDate> day = co_await shown->pickDate(initial, range);
  // The window is checked again after each await, since the screen can close while a dialog is
  // open.
  if (!day || !window()) co_return std::nullopt;
  const std::optional<DateTime>& current = isStart ? start : end;
  TimeOfDay initialTime;
  if (current) {
    const LocalDateTime local = toLocal(*current);
    initialTime = {local.hour, local.minute};
  }
  Log::d(kTag, "initialTime: " + std::to_string(initialTime.hour) + ":" +
                   std::to_string(initialTime.minute));
  std::optional<TimeOfDay> time = co_await window()->pickTime(initialTime);
  if (!time || !window()) co_return std::nullopt;
  const DateTime picked = localDateTime(day->year, day->month, day->day, time->hour, time->minute);
  // Example: picking 10:00 when it is 10:00 now is refused, since the moment must be at least
  // 10:01.
  if (picked < dateTimeNow() + kMinimumLead) {
    Log::d(kTag, "_pickDate; show alert ");
    co_await alertDialogErrorBox(*window(), kPastMoment);
    co_return std::nullopt;
  }
  const std::optional<DateTime>& other = isStart ? end : start;
  // A start must be strictly before the end, and an end strictly after the start, which matches
  // periodError.
  if (other && (isStart ? picked >= *other : picked <= *other)) {
    if (Window* still = window()) co_await alertDialogErrorBox(*still, kEndBeforeStart);
    co_return std::nullopt;
  }
  co_return picked;
}

Task<void> AdminVotingController::onVotingDescriptionEdit() {
  if (!editMode) co_return;
  // Only a string result replaces the description; a cancelled editor or any other result type
  // keeps the old text.
  std::optional<std::any> result = co_await openAbove(
      AdminMarkdownController::create(voting.clientData.description, voting.title));
  if (result) {
    if (const auto* text = std::any_cast<std::string>(&*result)) {
      Log::d(kTag, "onVotingDescriptionEdit => result received");
      voting.clientData.description = *text;
    }
  }
  updateMe();
}

void AdminVotingController::onDescriptionPreview() {
  showMarkdownView(*this, voting.title, voting.clientData.description);
}

void AdminVotingController::onAddVotingOption() {
  // New options start in edit state, and none are added once kMaxOptions is reached.
  if (!editMode || voting.options.size() >= kMaxOptions) return;
  VotingOption option;
  option.edit = true;
  voting.options.push_back(std::move(option));
  updateMe();
}

// The pointer points into voting.options and is invalid after any insertion or removal there.
VotingOption* AdminVotingController::_option(const std::string& localKey) {
  auto it = std::find_if(voting.options.begin(), voting.options.end(),
                         [&](const VotingOption& option) { return option.localKey == localKey; });
  return it == voting.options.end() ? nullptr : &*it;
}

void AdminVotingController::onVotingOptionStartEdit(const std::string& localKey) {
  if (!editMode) return;
  if (VotingOption* option = _option(localKey)) option->edit = true;
  updateMe();
}

void AdminVotingController::onVotingOptionChanged(const std::string& localKey, bool submit,
                                                  std::string linkUrl,
                                                  std::string shortDescription,
                                                  std::string title) {
  VotingOption* option = _option(localKey);
  if (!option || !editMode) return;
  option->name = SUtils::trim(title);
  option->clientData.shortDescription = SUtils::trim(shortDescription);
  option->clientData.linkUrl = withoutLonelyScheme(std::move(linkUrl));
  // Without submit, the option stays in edit state; on submit, an option without a name or short
  // description is removed, even if it has a link.
  option->edit = !submit;
  if (submit && option->name.empty() && option->clientData.shortDescription.empty()) {
    std::erase_if(voting.options,
                  [&](const VotingOption& each) { return each.localKey == localKey; });
  }
  updateMe();
}

Task<void> AdminVotingController::onVotingOptionDelete(std::string localKey) {
  Window* shown = window();
  if (!shown || !editMode) co_return;
  OkCancelDialog dialog;
  dialog.title = kDeleteOptionQuestion;
  dialog.okLabel = "Ja";
  dialog.cancelLabel = "Abbrechen";
  dialog.destructive = true;
  // Removal happens only after the user confirms the destructive dialog.
  const bool remove = co_await shown->showOkCancel(std::move(dialog));
  if (!remove) co_return;
  std::erase_if(voting.options,
                [&](const VotingOption& option) { return option.localKey == localKey; });
  Log::d(kTag, "onVotingOptionDelete; options len: " + std::to_string(voting.options.size()));
  updateMe();
}

// newIndex is a gap position from 0 to count. Moving down targets newIndex-1 because erasing
// shifts later options. Example: with a,b,c, moving 0 to gap 2 gives target 1 and b,a,c; gaps
// oldIndex and oldIndex+1 change nothing.
void AdminVotingController::onVotingOptionReorder(int oldIndex, int newIndex) {
  const int count = static_cast<int>(voting.options.size());
  if (!editMode || oldIndex < 0 || oldIndex >= count || newIndex < 0 || newIndex > count) return;
  const int target = oldIndex < newIndex ? newIndex - 1 : newIndex;
  if (target == oldIndex) return;
  VotingOption moved = std::move(voting.options[static_cast<std::size_t>(oldIndex)]);
  voting.options.erase(voting.options.begin() + oldIndex);
  voting.options.insert(voting.options.begin() + target, std::move(moved));
  updateMe();
}

void AdminVotingController::onVotingOptionMove(const std::string& localKey, int delta) {
  const auto it =
      std::find_if(voting.options.begin(), voting.options.end(),
                   [&](const VotingOption& option) { return option.localKey == localKey; });
  if (it == voting.options.end()) return;
  // Example: index 1 down uses gap 3, which gives target 2. Index 0 up (gap -1) and the last
  // option down (gap count+1) are rejected by the range check.
  const int index = static_cast<int>(it - voting.options.begin());
  // Down by one is the gap after the next option.
  onVotingOptionReorder(index, delta > 0 ? index + 2 : index - 1);
}

void AdminVotingController::_setBusy() {
  // Resetting the response also drops any earlier error message.
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
}

// Replaces the response with a fresh one that holds only the error message, so the busy flag is
// off.
void AdminVotingController::_fail(std::string message) {
  response = ServerResponse();
  response.setErrorMessage(std::move(message));
  updateMe();
}

Task<void> AdminVotingController::onVotingSave(bool close) {
  if (response.isBusy || !editMode) co_return;
  response = ServerResponse();
  Log::d(kTag, "onVotingSave; options len: " + std::to_string(voting.options.size()));
  if (admin) admin->setForceUpdate();

  // Unnamed options are dropped and the rest are numbered by position ("0", "1", ...). These
  // changes and the name derived from the title stay in the voting even when a check below fails.
  std::vector<VotingOption> kept;
  for (VotingOption& option : voting.options) {
    if (SUtils::trim(option.name).empty()) continue;
    option.id = std::to_string(kept.size());
    option.edit = false;
    kept.push_back(option);
  }
  voting.options = std::move(kept);
  voting.title = SUtils::trim(titleTextController.text);
  voting.name = voting.title;
  // The name is the trimmed title with spaces turned into underscores, e.g. "Wahl des Vorstands"
  // becomes "Wahl_des_Vorstands".
  std::replace(voting.name.begin(), voting.name.end(), ' ', '_');
  voting.clientData.shortDescription = SUtils::trim(shortDescriptionTextController.text);

  if (voting.options.empty() || voting.title.empty()) {
    _fail("Eine Abstimmung braucht eine Überschrift und mindestens eine Position.");
    co_return;
  }
  if (!voting.type || voting.type->empty()) {
    _fail("Bitte wähle die Art der Abstimmung.");
    co_return;
  }
  if (auto error = periodError()) {
    _fail(*error);
    co_return;
  }
  if (votingNameExists()) {
    _fail(kTitleExists);
    co_return;
  }
  if (!account || !server) {
    _fail(kNoAccount);
    co_return;
  }
  // What is sent is a value of its own: the answer is matched to it, not
  // to whatever the fields hold by then.
  Voting sent = voting;
  _setBusy();
  ServerResponse answer = co_await sent.sendDefinitionOrUpdateRequest(*server, *account, *event);
  answer.isBusy = false;
  if (!answer.isOk() || answer.hasError()) {
    Log::w(kTag, "onVotingSave; refused: " + answer.errorMessage().value_or(""));
    response = std::move(answer);
    updateMe();
    co_return;
  }
  // A new voting needs a non-empty Voting-Id in the answer; without one the error is shown and the
  // voting keeps no id.
  if (!sent.hasId()) {
    const std::string id = SUtils::trim(answer.map().get("Voting-Id").toText());
    if (id.empty() || answer.map().get("Voting-Id").isNull()) {
      answer.setErrorMessage(kNoVotingId);
      response = std::move(answer);
      updateMe();
      co_return;
    }
    sent.id = id;
    voting.id = id;
  }
  // An empty status defaults to "idle" in both the sent copy and the working copy.
  if (sent.status.empty()) sent.status = "idle";
  if (voting.status.empty()) voting.status = "idle";
  // The hash comes from the sent copy, so fields edited while the request was running still count
  // as unsaved.
  savedHash = sent.hash();
  accepted = sent;
  response = std::move(answer);
  // With close set, the window closes with a true result; if the window is already gone, the
  // screen is just redrawn.
  if (close) {
    if (Window* shown = window()) {
      shown->close(*this, true);
      co_return;
    }
  }
  updateMe();
}

Task<void> AdminVotingController::requestVotingDetails() {
  // Only a stored voting can be reloaded.
  if (!server || !voting.hasId()) co_return;
  _setBusy();
  ServerResponse answer = co_await voting.sVotingDetailRequest(*server, account.get(), *event);
  answer.isBusy = false;
  if (!answer.hasError()) {
    // The working copy and the text fields are replaced only when the payload is a Voting; the
    // answer becomes the response either way.
    if (const auto* read = std::any_cast<Voting>(&answer.payload)) {
      voting = *read;
      savedHash = voting.hash();
      accepted = voting;
      titleTextController.setText(voting.title);
      shortDescriptionTextController.setText(voting.clientData.shortDescription);
      titleError.reset();
      // A voting that is no longer prepared cannot be edited.
      if (!allowEdit()) editMode = false;
    }
  }
  response = std::move(answer);
  updateMe();
}

Task<void> AdminVotingController::onVotingStatusChang() {
  Window* shown = window();
  if (!shown || !server) co_return;
  // A finished voting opens its result screen instead of offering a status change.
  if (voting.status == "finished") {
    if (admin) admin->setForceUpdate();
    co_await openAbove(VotingResultController::create(nullptr, server, voting, *event));
    co_return;
  }
  if (!allowChangeStatus()) co_return;
  const bool confirmed = co_await changeVotingStatusBox(*shown, voting);
  if (confirmed) {
    if (!account) {
      _fail(kNoAccount);
    } else {
      _setBusy();
      // On success the details are reloaded so the new status shows; on failure the error is also
      // shown in an alert.
      ServerResponse answer = co_await voting.sendStatusChangeRequest(*server, *event, *account);
      answer.isBusy = false;
      response = answer;
      updateMe();
      if (!answer.hasError()) {
        co_await requestVotingDetails();
      } else if (Window* still = window()) {
        co_await alertDialogErrorBox(*still, answer.errorMessage().value_or(""));
      }
    }
  }
  // Reached on every path after the permission check, so the admin overview refreshes whether or
  // not the change was confirmed.
  if (admin) admin->setForceUpdate();
}

std::string AdminVotingController::exportFileName(DateTime now) const {
  const LocalDateTime local = toLocal(now);
  char stamp[16];
  // The stamp is two-digit year, month and day, a hyphen, then hour and minute, all zero-padded:
  // 11 characters that fit the 16-byte buffer.
  std::snprintf(stamp, sizeof stamp, "%02d%02d%02d-%02d%02d", local.year % 100, local.month,
                local.day, local.hour, local.minute);
  return "Vorlix-Voting--" + event->eventId + "--" + stamp + ".txt";
}

std::optional<std::string> AdminVotingController::exportText() const {
  // nullopt when the YAML conversion yields no text.
  return YamlConverter().toRequestYaml(votingDefinition(*event, voting));
}

Task<void> AdminVotingController::onExportVoting() {
  Log::d(kTag, "onExportVoting()");
  Window* shown = window();
  if (!shown) co_return;
  std::optional<std::string> text = exportText();
  if (!text) {
    co_await shown->showOk(kExport, kExportFailed);
    co_return;
  }
  SaveFile saveFile;
  saveFile.saveInExternalStorage = true;
  saveFile.fileName = exportFileName(dateTimeNow());
  saveFile.subDir = "Exports";
  saveFile.content = std::move(*text);
  const bool saved = co_await saveFile.save(*shown);
  Window* still = window();
  if (!still) co_return;
  // A write error is reported with its detail, and a confirmation appears only when the file was
  // saved and a path came back.
  if (saveFile.writeError) {
    co_await still->showOk(kExport, std::string(kExportFailed) + "\n\n" + *saveFile.writeError);
    co_return;
  }
  // Confirmed only when the file was written, naming where it went.
  if (saved && saveFile.savedPath)
    still->showMessage(kSavedFile + saveFile.savedPath->string(), kNoticeDuration);
}

AdminVotingController::ImportResult AdminVotingController::readImport(const std::string& text) {
  // Checks run in order and the first failure's message is returned: parse, known type, title and
  // short description, option count, then each option.
  ImportResult result;
  std::optional<Voting> read = Voting::fromYamlString(text);
  if (!read) {
    result.error = kNotAVoting;
    return result;
  }
  Voting& voting = *read;
  const auto& types = VotingType::types();
  const bool knownType =
      voting.type && std::any_of(types.begin(), types.end(),
                                 [&](const auto& entry) { return entry.first == *voting.type; });
  if (!knownType) {
    result.error = "Die Datei nennt keine der bekannten Arten der Abstimmung.";
    return result;
  }
  if (SUtils::trim(voting.title).empty() || tooLong(voting.title, kMaxTitle) ||
      tooLong(voting.clientData.shortDescription, kMaxShortDescription)) {
    result.error = "Die Überschrift der Abstimmung in der Datei fehlt oder ist zu lang.";
    return result;
  }
  if (voting.options.empty() || voting.options.size() > kMaxOptions) {
    result.error = "Die Abstimmung in der Datei hat keine oder zu viele Positionen.";
    return result;
  }
  for (VotingOption& option : voting.options) {
    if (SUtils::trim(option.name).empty() || tooLong(option.name, kMaxOptionTitle) ||
        tooLong(option.clientData.shortDescription, kMaxOptionDescription) ||
        tooLong(option.clientData.linkUrl, kMaxOptionLink)) {
      result.error = "Eine Position der Abstimmung in der Datei fehlt oder ist zu lang.";
      return result;
    }
    // Imported options are shown closed, not in edit state.
    option.edit = false;
  }
  // A new voting: the server gives it an id, a status and later a result.
  voting.id.reset();
  voting.status.clear();
  voting.votingResult = VotingResult();
  voting.admins.clear();
  voting.votes.clear();
  result.voting = std::move(voting);
  return result;
}

Task<void> AdminVotingController::onImportVoting() {
  Window* shown = window();
  if (!shown || !allowEdit()) co_return;
  std::optional<std::string> text =
      co_await FileActions::textFileFromExternalStorage(*shown, "Exports", "Voting Import");
  Window* still = window();
  if (!text || !still) co_return;
  ImportResult imported = readImport(*text);
  if (!imported.voting) {
    co_await still->showOk(kImport, imported.error);
    co_return;
  }
  // The imported voting replaces the whole working copy and turns editing on, even for a stored
  // voting.
  voting = std::move(*imported.voting);
  editMode = true;
  titleTextController.setText(SUtils::trim(voting.title));
  shortDescriptionTextController.setText(SUtils::trim(voting.clientData.shortDescription));
  // savedHash stays: leaving now asks before the imported voting is dropped.
  onVotingTitleChanged(titleTextController);
}

bool AdminVotingController::onWillPop() {
  // A first back press only closes open option editors, drops unnamed options and stays on the
  // screen.
  bool wasEditing = false;
  for (VotingOption& option : voting.options) {
    if (option.edit) {
      option.edit = false;
      wasEditing = true;
    }
  }
  if (wasEditing) {
    std::erase_if(voting.options,
                  [](const VotingOption& option) { return SUtils::trim(option.name).empty(); });
    updateMe();
    return false;
  }
  if (!hasUnsavedChanges()) return true;
  // With unsaved changes the pop is refused and the question is asked; `_asking` keeps a second
  // press from opening another dialog.
  if (!_asking) run(_discard());
  return false;
}

Task<void> AdminVotingController::_discard() {
  Window* shown = window();
  if (!shown) co_return;
  _asking = true;
  OkCancelDialog dialog;
  dialog.title = kDiscardQuestion;
  dialog.okLabel = "Ja";
  dialog.cancelLabel = "Nein";
  // The dialog cannot be dismissed, so `_asking` is reset only after Yes or No; Yes closes the
  // window.
  dialog.dismissible = false;
  const bool discard = co_await shown->showOkCancel(std::move(dialog));
  _asking = false;
  if (discard) {
    if (Window* still = window()) still->close(*this);
  }
}

void AdminVotingController::wipeInput() {
  // Clears the text of both input fields.
  titleTextController.wipe();
  shortDescriptionTextController.wipe();
}

}  // namespace vorlix

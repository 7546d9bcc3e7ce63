/*
 * Backs an event's member list. Pasted member numbers are parsed and stored through the
 * ParticipantController, then the server is asked about the new members. Codes from the
 * LotController are assigned to members and deposited in signed envelopes. The list also offers
 * search, a detail dialog and deletion. Long actions are coroutines that mark the screen busy
 * through setBusy, which also rebuilds the search. sendLotCodes is the single sending path, used
 * both for all waiting members and for one member; it reports what it sent and skipped in a
 * DepositReport.
 */
#include "ui/admin/admin_participants_controller.h"

#include <algorithm>
#include <unordered_set>

#include "exchange/http_controller.h"
#include "ui/admin/admin_event_lots_controller.h"
#include "ui/admin/deposit_envelope.h"
#include "ui/window.h"
#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminMemberController";

ServerResponse failed(std::string message) {
  ServerResponse response;
  response.setErrorMessage(std::move(message));
  return response;
}

std::string_view before(std::string_view text, char separator) {
  // Returns the part before the first separator, or the whole text when there is none.
  return text.substr(0, text.find(separator));
}

bool hasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Matches C0 controls and DEL. Bytes of 0x80 and above pass, so multi-byte UTF-8 is accepted.
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string count(int64_t n, const char* one, const char* many) {
  // count(1, ...) gives the singular form; any other number, 0 included, gives the plural.
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string MemberImportResult::message() const {
  // An error replaces the whole summary. The rejected line appears only when something was
  // rejected.
  if (error) return *error;
  std::string text = "Mitglieder gesamt: " + std::to_string(total) +
                     "\nMitglieder importiert: " + std::to_string(imported);
  if (rejected) {
    text += "\nNicht übernommen (zu lang oder nicht lesbar): " + std::to_string(rejected);
  }
  return text;
}

std::shared_ptr<AdminParticipantsController> AdminParticipantsController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event,
    std::shared_ptr<ParticipantController> pController,
    std::shared_ptr<LotController> lotController, std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<AdminParticipantsController>();
  controller->account = std::move(account);
  controller->event = event ? std::move(event) : std::make_shared<VotingEvent>();
  controller->pController = std::move(pController);
  controller->lotController = std::move(lotController);
  controller->server = std::move(server);
  return controller;
}

void AdminParticipantsController::setBusy(bool busy) {
  response.isBusy = busy;
  // The search result holds copies of members, so it is rebuilt here to pick up what the finished
  // action stored.
  refreshSearch();
  updateMe();
}

// ---- import ---------------------------------------------------------------

std::string AdminParticipantsController::memberIdFromLine(std::string_view line) {
  std::string trimmed = SUtils::trim(line);
  std::string_view id = trimmed;
  // Each separator cuts the id further: "A17; x, y" becomes "A17; x" at the comma, "A17;" at the
  // space, and "A17" at the semicolon.
  for (char separator : {',', ' ', ';', ':', '|'}) id = before(id, separator);
  return std::string(id);
}

std::vector<std::string> AdminParticipantsController::memberIdsFromText(std::string_view text) {
  std::vector<std::string> ids;
  size_t pos = 0;
  // Looping while pos is at most the size reads the last line even without a trailing newline. The
  // empty line after a final newline gives an empty id, which is dropped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string id = memberIdFromLine(text.substr(pos, end - pos));
    if (!id.empty()) ids.push_back(std::move(id));
    pos = end + 1;
  }
  return ids;
}

MemberImportResult AdminParticipantsController::importParticipants(
    std::string_view text, std::vector<Participant>* added) {
  MemberImportResult result;
  // The store must be open before anything is parsed. The error comes back in the result, not in a
  // response.
  if (!pController || !pController->isOpen()) {
    result.error = ParticipantController::kNoStore;
    return result;
  }
  std::vector<std::string> ids = memberIdsFromText(text);
  // The limit counts non-empty ids before any are checked, so an oversized paste is refused whole
  // and nothing is stored.
  if (ids.size() > kMaxImportLines) {
    result.error = "Die Liste nennt mehr als " + std::to_string(kMaxImportLines) +
                   " Mitglieder; bitte in Teilen einfügen.";
    return result;
  }
  std::vector<Participant> members;
  std::unordered_set<std::string> seen;
  for (auto& id : ids) {
    // An id that is too long or holds a control character counts as rejected and not toward the
    // total.
    if (id.size() > kMaxIdBytes || hasControlCharacter(id)) {
      ++result.rejected;
      continue;
    }
    ++result.total;
    // Members already stored and repeats within the paste count toward the total but are not
    // imported. For example, "A1", "A1" and "B2", with A1 already stored, give total 3 and
    // imported 1.
    if (pController->contains(id) || !seen.insert(id).second) continue;
    Participant member;
    member.id = std::move(id);
    members.push_back(std::move(member));
  }
  // On a failed save a fresh result carries only the error, so the counts gathered above are not
  // reported.
  if (StoreResult stored = pController->saveAll(members); !stored) {
    MemberImportResult failure;
    failure.error = ParticipantController::kStoreFailed;
    return failure;
  }
  result.imported = static_cast<int64_t>(members.size());
  Log::i(kTag, "importParticipants: total " + std::to_string(result.total) + ", imported " +
                   std::to_string(result.imported) + ", rejected " +
                   std::to_string(result.rejected));
  // added receives only the newly stored members, which onAddParticipants then asks the server
  // about.
  if (added) *added = std::move(members);
  return result;
}

Task<void> AdminParticipantsController::onAddParticipants() {
  Window* shown = window();
  if (!shown || response.isBusy) co_return;
  TextInputDialog dialog;
  dialog.title = kAddMembers;
  dialog.message = "Eine Mitgliedsnummer je Zeile";
  dialog.okLabel = "Hinzufügen";
  dialog.cancelLabel = kCancel;
  dialog.visibleLines = 15;
  std::optional<std::string> text = co_await shown->showTextInput(std::move(dialog));
  // The pasted list is the organisation's data: only its size is logged.
  Log::d(kTag, "onAddParticipants: " +
                   (text ? std::to_string(text->size()) + " bytes" : std::string("cancelled")));
  if (!text) co_return;
  response = ServerResponse{};
  setBusy(true);
  std::vector<Participant> added;
  MemberImportResult result = importParticipants(*text, &added);
  if (!added.empty()) {
    // Only the new members are sent. An id error is kept, but it does not stop the key request.
    ServerResponse ids = co_await pController->requestParticipantIds(added);
    if (ids.hasError()) response = ids;
    updateMe();
    // The members are read again from the store, so the key request works on them as stored after
    // the id request, not on the copies in added.
    std::vector<Participant> current;
    for (const auto& member : added) {
      if (auto now = pController->participantById(member.id)) current.push_back(std::move(*now));
    }
    ServerResponse keys = co_await pController->requestParticipantsPublicKey(std::move(current));
    if (keys.hasError() && !response.hasError()) response = keys;
    updateMe();
  }
  // The summary is shown even after a failed request, and the screen stays busy until the dialog
  // is dismissed.
  if (Window* still = window()) co_await still->showOk(kImportTitle, result.message(), "ok");
  setBusy(false);
}

// ---- sending codes --------------------------------------------------------

Task<DepositReport> AdminParticipantsController::sendLotCodes(std::vector<Participant> members) {
  DepositReport report;
  if (!pController || !pController->isOpen()) {
    report.response = failed(ParticipantController::kNoStore);
    co_return report;
  }
  if (!lotController || !lotController->isOpen()) {
    report.response = failed(kNoCodeStore);
    co_return report;
  }
  if (!account || !server) {
    report.response = failed(ParticipantController::kNoAccount);
    co_return report;
  }

  // Fresh copies of the members as stored now; who cannot receive a code
  // is left out with the reason.
  std::vector<Participant> batch;
  std::unordered_set<std::string> inBatch;
  for (const auto& given : members) {
    std::optional<Participant> member = pController->participantById(given.id);
    // Members gone from the store and repeated ids are dropped without a note. Only the p/k check
    // and the key check add reasons to skipped.
    if (!member || !inBatch.insert(member->id).second) continue;
    if (!member->p || !member->k) {
      report.skipped.push_back("Mitglied " + member->id + ": kein öffentlicher Schlüssel");
      continue;
    }
    // publicKeyX is dereferenced later for the envelope, so only members that pass this call go
    // into the batch.
    if (!member->createPublicKeysFromConcat()) {
      report.skipped.push_back("Mitglied " + member->id +
                               ": der öffentliche Schlüssel ist nicht lesbar");
      continue;
    }
    batch.push_back(std::move(*member));
  }
  if (batch.empty()) {
    // If every member was skipped, the first reason becomes the error. An empty input gives a
    // response without an error.
    report.response = report.skipped.empty() ? ServerResponse{} : failed(report.skipped.front());
    co_return report;
  }

  // Codes: a member keeps the code once assigned while it is still its own
  // (handed out to it, or active); everyone else takes the next active code
  // that no member holds.
  std::unordered_set<size_t> taken;
  // Holds the lk of every stored member outside the batch, so no code goes to two members.
  std::unordered_set<int64_t> heldByOthers;
  for (const auto& member : pController->participantsAll()) {
    if (member.lk && !inBatch.contains(member.id)) heldByOthers.insert(*member.lk);
  }
  std::vector<size_t> codeIndex(batch.size(), SIZE_MAX);
  for (size_t i = 0; i < batch.size(); ++i) {
    const Participant& member = batch[i];
    // First pass: a member keeps its lk when no other member holds it, and its code has a c, is
    // active or used, and was not already kept by an earlier member of the batch.
    if (!member.lk || heldByOthers.contains(*member.lk)) continue;
    auto index = lotController->indexOfKey(*member.lk);
    auto code = index ? lotController->getLotCodeByIndex(*index) : std::nullopt;
    if (!code || !code->c || (code->s != LotCode::kActive && code->s != LotCode::kUsed) ||
        taken.contains(*index))
      continue;
    codeIndex[i] = *index;
    taken.insert(*index);
  }
  size_t next = 0;
  std::vector<size_t> newlyUsed;
  // Second pass: each remaining member takes, in store order, the first active code with a c and a
  // key that is neither taken nor held by others. next only moves forward. With code 0 used, 1
  // active, 2 held by another member and 3 active, two remaining members get 1 and 3.
  for (size_t i = 0; i < batch.size(); ++i) {
    if (codeIndex[i] != SIZE_MAX) continue;
    for (; next < lotController->count(); ++next) {
      auto code = lotController->getLotCodeByIndex(next);
      auto key = lotController->keyOfIndex(next);
      if (code && code->c && code->s == LotCode::kActive && key && !taken.contains(next) &&
          !heldByOthers.contains(*key))
        break;
    }
    // One member without a free code stops the whole send before anything is written, so no code
    // is marked and no member changes.
    if (next >= lotController->count()) {
      Log::w(kTag, "sendLotCodes: no free code for " + std::to_string(batch.size()) +
                       " members; nothing sent");
      report.response = failed(kNoFreeCode);
      co_return report;
    }
    codeIndex[i] = next;
    taken.insert(next);
    ++next;
  }
  std::vector<Participant> assigned;
  for (size_t i = 0; i < batch.size(); ++i) {
    const size_t index = codeIndex[i];
    LotCode code = *lotController->getLotCodeByIndex(index);
    // Only codes that are still active are marked; a kept used code is not marked again.
    if (code.s == LotCode::kActive) newlyUsed.push_back(index);
    batch[i].codeText = code.c;
    const int64_t key = *lotController->keyOfIndex(index);
    // Only members whose lk changes are saved below; members keeping their code are not rewritten.
    if (batch[i].lk != key) {
      batch[i].lk = key;
      assigned.push_back(batch[i]);
    }
  }
  // The codes are marked as handed out before the members name them: should
  // the second write fail, a code is wasted but never handed out twice.
  if (!lotController->markUsed(newlyUsed)) {
    report.response = failed(LotController::kStoreFailed);
    co_return report;
  }
  if (StoreResult stored = pController->saveAll(assigned); !stored) {
    report.response = failed(ParticipantController::kStoreFailed);
    co_return report;
  }
  Log::d(kTag, "_sendLotCodes; members: " + std::to_string(batch.size()) +
                   ", newly assigned: " + std::to_string(assigned.size()));

  // One envelope per ParticipantController::kMaxBatch members.
  const std::string eventId = event->eventId;
  // If the batch holds two and a half times kMaxBatch members, three envelopes go out and the last
  // one is half full.
  for (size_t start = 0; start < batch.size(); start += ParticipantController::kMaxBatch) {
    const size_t end = std::min(batch.size(), start + ParticipantController::kMaxBatch);
    std::vector<DepositEntry> entries;
    entries.reserve(end - start);
    for (size_t i = start; i < end; ++i)
      entries.push_back({*batch[i].p, *batch[i].publicKeyX, batch[i].codeText.value_or("")});
    std::optional<Map> message = depositEnvelope(*account, eventId, entries);
    // The code texts in the entries are overwritten with zero bytes right after the envelope is
    // built, whether or not that succeeded.
    for (auto& entry : entries) entry.codeText.assign(entry.codeText.size(), '\0');
    if (!message) {
      report.response = failed("Die Teilnahmecodes konnten nicht verschlüsselt werden.");
      // The loop stops. Envelopes already accepted stay sent; members of later ones keep d unset,
      // so a later onSendLotCodes picks them up again with the codes they now hold.
      break;
    }
    HttpController http;
    ServerResponse answer =
        co_await http.serverRequestSigned(*account, std::move(*message), *server);
    ++report.envelopes;
    // A reply without an error that is still not OK counts as a refusal.
    if (!answer.hasError() && !answer.isOk())
      answer.setErrorMessage("Der Server hat die Teilnahmecodes nicht angenommen.");
    Log::i(kTag, "_sendLotCodes; envelope " + std::to_string(report.envelopes) + ": " +
                     std::to_string(end - start) + " deposits, status " +
                     std::to_string(answer.statusCode.value_or(0)));
    // The report carries the answer of the last envelope that was sent.
    report.response = answer;
    if (answer.hasError()) break;
    // Only deposits the server accepted count as delivered.
    std::vector<Participant> delivered;
    for (size_t i = start; i < end; ++i) {
      if (auto now = pController->participantById(batch[i].id)) {
        // Only d changes on a fresh copy from the store, so the batch copy, which holds the code
        // text, is not what gets saved.
        now->d = true;
        delivered.push_back(std::move(*now));
      }
    }
    report.sent += static_cast<int64_t>(end - start);
    if (StoreResult stored = pController->saveAll(delivered); !stored) {
      report.response.setErrorMessage(ParticipantController::kStoreFailed);
      break;
    }
  }
  for (auto& member : batch) {
    // Every batch copy's code text is zeroed before the report returns, whether the loop finished
    // or stopped early.
    if (member.codeText) member.codeText->assign(member.codeText->size(), '\0');
  }
  co_return report;
}

Task<void> AdminParticipantsController::onSendLotCodes() {
  if (!window() || response.isBusy) co_return;
  response = ServerResponse{};
  setBusy(true);
  std::vector<Participant> waiting;
  const auto all = pController ? pController->participantsAll() : std::vector<Participant>{};
  // Walks the list from the end, so waiting members, those with k set and d unset, come out in
  // reverse store order.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if (it->k && !it->d) waiting.push_back(*it);
  }
  DepositReport report;
  // With nobody waiting, the empty report gives a response without an error and a count of 0 sent.
  if (!waiting.empty()) report = co_await sendLotCodes(std::move(waiting));
  response = report.response;
  response.isBusy = false;
  refreshSearch();
  updateMe();
  std::string text = "Es wurden " + std::to_string(report.sent) + " Teilnahmecodes versendet";
  if (!report.skipped.empty()) {
    text += "\n\n" + count(static_cast<int64_t>(report.skipped.size()), "Mitglied", "Mitglieder") +
            " übersprungen:";
    // At most ten reasons are listed. With 14 skipped, the first ten appear, followed by "…".
    const size_t shown = std::min<size_t>(report.skipped.size(), 10);
    for (size_t i = 0; i < shown; ++i) text += "\n" + report.skipped[i];
    if (report.skipped.size() > shown) text += "\n…";
  }
  if (Window* still = window()) co_await still->showOk(kSendTitle, text, "ok");
}

// ---- list -----------------------------------------------------------------

Task<void> AdminParticipantsController::onReCheckParticipants() {
  if (!pController || response.isBusy) co_return;
  response = ServerResponse{};
  setBusy(true);
  auto all = pController->participantsAll();
  // Reversed to the same order onSendLotCodes uses.
  std::reverse(all.begin(), all.end());
  ServerResponse ids = co_await pController->requestParticipantIds(all);
  // Read again, so the key request works on the members as stored after the id request.
  all = pController->participantsAll();
  std::reverse(all.begin(), all.end());
  ServerResponse keys = co_await pController->requestParticipantsPublicKey(std::move(all));
  // An id error wins. Otherwise the key answer, error or not, becomes the response.
  response = ids.hasError() ? ids : keys;
  setBusy(false);
}

Task<void> AdminParticipantsController::onRefresh() {
  if (!pController || response.isBusy) co_return;
  response = ServerResponse{};
  setBusy(true);
  response = co_await pController->checkSavedParticipants();
  setBusy(false);
}

void AdminParticipantsController::onParticipantSearch(std::string text) {
  searchText = std::move(text);
  refreshSearch();
  updateMe();
}

void AdminParticipantsController::refreshSearch() {
  // Every call rebuilds a snapshot of the matching members. An empty text or a missing store means
  // no search.
  if (searchText.empty() || !pController) {
    searchResult.reset();
    return;
  }
  std::vector<Participant> found;
  for (const auto& member : pController->participantsAll()) {
    // A plain substring match on the id: "A1" finds both "A1" and "XA12".
    if (member.id.find(searchText) != std::string::npos) found.push_back(member);
  }
  searchResult = std::move(found);
}

Task<void> AdminParticipantsController::onManageCodes() {
  if (!lotController) co_return;
  // The code screen shares this LotController; updateMe afterwards shows the code counts as that
  // screen left them.
  co_await openAbove(AdminEventLotsController::create(account, event, lotController, server));
  updateMe();
}

std::vector<Participant> AdminParticipantsController::visibleParticipants() const {
  if (searchResult) return *searchResult;
  return pController ? pController->participantsAll() : std::vector<Participant>{};
}

std::vector<MemberRow> AdminParticipantsController::visibleRows() const {
  std::vector<MemberRow> rows;
  for (const auto& member : visibleParticipants())
    rows.push_back({member.id, member.k.has_value(), member.d});
  return rows;
}

std::string AdminParticipantsController::eventName() const { return event->name; }

std::string AdminParticipantsController::membersLine() const {
  return "Vorgemerkte Mitglieder: " + std::to_string(pController ? pController->count() : 0);
}

std::string AdminParticipantsController::validMembersLine() const {
  return "Gültige Mitglieder: " + std::to_string(pController ? pController->countWithPubKey() : 0);
}

int64_t AdminParticipantsController::availableCodes() const {
  if (!lotController || !lotController->isOpen()) return 0;
  return lotController->countWithStatus(LotCode::kActive);
}

bool AdminParticipantsController::showSendInvitations() const {
  return pController && pController->countWithPubKey() > 0;
}

bool AdminParticipantsController::allowSendInvitations() const {
  // Needs at least as many active codes as countWithPubKey reports: with 40 reported and 39 active
  // codes, sending is off.
  return showSendInvitations() && availableCodes() >= pController->countWithPubKey();
}

bool AdminParticipantsController::showReCheck() const {
  return pController && pController->count() > 0;
}

// ---- detail dialog --------------------------------------------------------

MemberDetail AdminParticipantsController::detailFor(const Participant& given) const {
  Participant member = given;
  // Re-read from the store, so the dialog shows current values even when the row it came from is
  // older.
  if (pController) {
    if (auto now = pController->participantById(given.id)) member = std::move(*now);
  }
  MemberDetail detail;
  detail.memberId = member.id;
  detail.heading = "Mitgliedsnummer: " + member.id;
  detail.participantId = member.p.value_or("");
  detail.publicKey = member.k.value_or("");
  if (member.lk && lotController) {
    if (auto index = lotController->indexOfKey(*member.lk)) {
      if (auto code = lotController->getLotCodeByIndex(*index))
        detail.codeText = code->c.value_or("");
    }
  }
  detail.delivered = member.d;
  detail.sendLabel = member.d ? kSendAgain : kSend;
  // Sending needs k; deleting is offered only until d is set.
  detail.sendEnabled = member.k.has_value();
  detail.deleteEnabled = !member.d;
  return detail;
}

Task<void> AdminParticipantsController::onFetchKey(Participant member) {
  if (!pController || response.isBusy) co_return;
  response = ServerResponse{};
  // isBusy is set directly here, so the search is not rebuilt until setBusy(false).
  response.isBusy = true;
  std::vector<Participant> one;
  one.push_back(std::move(member));
  response = co_await pController->requestParticipantsPublicKey(std::move(one));
  setBusy(false);
}

Task<void> AdminParticipantsController::onSendOne(Participant member) {
  if (response.isBusy) co_return;
  response = ServerResponse{};
  setBusy(true);
  std::vector<Participant> one;
  one.push_back(std::move(member));
  // A single member goes through sendLotCodes too, so its code is kept or replaced by the same
  // rules as a full send.
  DepositReport report = co_await sendLotCodes(std::move(one));
  response = report.response;
  setBusy(false);
}

Task<bool> AdminParticipantsController::onDelete(Participant member) {
  Window* shown = window();
  if (!shown || !pController) co_return false;
  // A member whose code was deposited stays on the list.
  if (auto now = pController->participantById(member.id); !now || now->d) co_return false;
  OkCancelDialog dialog;
  dialog.title = kDeleteTitle;
  dialog.message = kDeleteQuestion;
  dialog.okLabel = "löschen";
  dialog.cancelLabel = kCancel;
  dialog.destructive = true;
  dialog.dismissible = true;
  const bool confirmed = co_await shown->showOkCancel(std::move(dialog));
  Log::d(kTag, std::string("del_user; result:") + (confirmed ? "true" : "false"));
  bool deleted = false;
  if (confirmed) {
    if (StoreResult removed = pController->deleteParticipant(member.id); removed) {
      deleted = true;
    } else {
      response.setErrorMessage(ParticipantController::kStoreFailed);
    }
  }
  // Rebuilt even after a cancel or a failed delete, so the list matches the store either way.
  refreshSearch();
  updateMe();
  co_return deleted;
}

}  // namespace vorlix

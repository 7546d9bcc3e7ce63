/*
 * Drives the overview of one administered event, whose record is shared with the event list.
 * onFirstFrame opens the local code and member stores when allowed and requests the event details;
 * the details request opens them again, since the details can change what is allowed. Each screen
 * handler opens a screen with openAbove, waits for it to close and redraws with updateMe. The
 * voting handlers also exchange with the server through response, whose isBusy flag is set before
 * each exchange and cleared after it. Every permission check goes through AdminController::allowed
 * with this event, so without a registered controller every guarded button is hidden.
 */
#include "ui/admin/admin_event_controller.h"

#include <chrono>

#include "ui/admin/admin_event_edit_settings_controller.h"
#include "ui/admin/admin_event_lots_controller.h"
#include "ui/admin/admin_event_edit_text_controller.h"
#include "ui/admin/admin_participants_controller.h"
#include "ui/admin/admin_voting_controller.h"
#include "ui/admin/voting_change_status.h"
#include "ui/alert_dialog_error_box.h"
#include "ui/voting/voting_list_controller.h"
#include "ui/voting_result/voting_result_controller.h"
#include "ui/window.h"
#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminEventController";

std::string countOrDash(const std::optional<int64_t>& count) {
  // A count that is not known, because its store is not open, prints as "-".
  return count ? std::to_string(*count) : "-";
}

std::string dateOrDash(const std::optional<DateTime>& date) {
  // A missing start or end each prints as "-/-".
  return date ? SUtils::formatDateTimeShort(date) : "-/-";
}

std::string statusAction(const Voting& voting) {
  // Gives the status button's label for screen readers; an unknown status gets the generic label.
  if (voting.status == "idle") return "Abstimmung starten";
  if (voting.status == "open") return "Abstimmung beenden";
  if (voting.status == "closed") return "Abstimmung auszählen";
  if (voting.status == "finished") return "Ergebnisse anzeigen";
  return "Status";
}

}  // namespace

std::shared_ptr<AdminEventController> AdminEventController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event, Group group,
    std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<AdminEventController>();
  controller->account = std::move(account);
  // A null event becomes an empty record, so every later *event dereference has a target.
  controller->event = event ? std::move(event) : std::make_shared<VotingEvent>();
  controller->group = std::move(group);
  controller->server = std::move(server);
  // Looked up once, at creation; when none is registered, admin stays null and each allow returns
  // false.
  controller->admin = AdminController::to();
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // The key ends in the current epoch milliseconds, so two openings made in different milliseconds
  // get different keys.
  controller->scrollBodyKey = "admin_event;" + std::to_string(now);
  return controller;
}

void AdminEventController::onFirstFrame() {
  openCodeStore();
  openMemberStore();
  run(requestEventDetails());
}

void AdminEventController::openCodeStore() {
  // Returns when the store is already open, so the calls from onFirstFrame and requestEventDetails
  // create it at most once; it also returns while creating codes is not allowed.
  if (lots || !allow(EditType::eventCreateLots)) return;
  lots = std::make_shared<LotController>(server, event, account);
  std::weak_ptr<ScreenController> weak = weak_from_this();
  // The weak pointer shows whether the screen still exists; the callback touches this only while
  // it does.
  lots->setListener([weak, this] {
    if (weak.expired()) return;
    // Only an open store gives a count; otherwise nullopt, which the card shows as "-".
    localCounts.codes = lots->isOpen() ? std::optional<int64_t>(lots->count()) : std::nullopt;
    updateMe();
  });
  // Without a wallet or with a damaged store the count stays "-"; the code
  // screens say why.
  if (!lots->initController()) Log::w(kTag, "the code store is not open");
}

void AdminEventController::openMemberStore() {
  // Guarded by the same permission as the codes, eventCreateLots.
  if (members || !allow(EditType::eventCreateLots)) return;
  members = std::make_shared<ParticipantController>(server, event, account);
  std::weak_ptr<ScreenController> weak = weak_from_this();
  members->setListener([weak, this] {
    if (weak.expired()) return;
    const bool open = members->isOpen();
    localCounts.members =
        open ? std::optional<int64_t>(static_cast<int64_t>(members->count())) : std::nullopt;
    localCounts.delivered = open ? std::optional<int64_t>(members->codeDelivered()) : std::nullopt;
    updateMe();
  });
  // As with the codes: the counts stay "-" and the member screen says why.
  if (!members->initController()) Log::w(kTag, "the member store is not open");
}

Task<void> AdminEventController::requestEventDetails() {
  // Without a server nothing is sent, and response keeps its last state.
  if (!server) co_return;
  // Clears any earlier error and marks the screen busy before the await, so the page shows
  // progress during the exchange.
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  ServerResponse answer = co_await event->sEventDetailsRequest(*server, account.get());
  // The record is this screen's (and the list's): the answer is applied to
  // it here, after the exchange, by the one who asked.
  if (!event->applyEventDetails(answer) && !answer.hasError())
    answer.setErrorMessage("Die Veranstaltung konnte nicht gelesen werden.");
  // The busy flag is set on the answer itself, because the move replaces the whole response.
  response = std::move(answer);
  response.isBusy = false;
  // The details tell whether this account may handle the event's codes
  // and members.
  openCodeStore();
  openMemberStore();
  updateMe();
}

Task<void> AdminEventController::onGoToVoting(std::optional<Voting> voting) {
  // A new voting has no id, so the previous highlight stays.
  if (voting && voting->id) lastVotingId = *voting->id;
  auto editor = AdminVotingController::create(account, event, server, std::move(voting));
  co_await openAbove(editor);
  // The editor worked on a copy; what the server accepted replaces the row
  // (or joins the list) here, before the reload brings the server's view.
  if (editor->accepted) applyAcceptedVoting(*editor->accepted);
  // The flag is set through setForceUpdate; it is reset only after the reload has finished.
  if (admin && admin->forceUpdateEvent) {
    co_await requestEventDetails();
    admin->forceUpdateEvent = false;
  }
  updateMe();
}

void AdminEventController::applyAcceptedVoting(const Voting& voting) {
  // A voting without an id has no row to match and is ignored.
  if (!voting.hasId()) return;
  for (Voting& listed : event->votings) {
    // A matching id replaces the row in place and keeps the order; otherwise the voting is
    // appended and the client-data order is rebuilt to include it.
    if (listed.id == voting.id) {
      listed = voting;
      return;
    }
  }
  event->votings.push_back(voting);
  event->updateClientDataVotingOrder();
}

bool AdminEventController::allowChangeStatus(const Voting& voting) const {
  // Without an admin controller, no status change is offered.
  return admin && admin->allowChangeStatus(*event, voting);
}

Task<void> AdminEventController::onVotingStatusChanged(Voting voting) {
  // Both refresh flags are raised on every call, also for a finished voting and for a cancelled
  // question.
  if (admin) admin->setForceUpdate();
  // A counted voting opens its results without a permission check or a server request.
  if (voting.status == "finished") {
    co_await openAbove(VotingResultController::create(nullptr, server, voting, *event));
    co_return;
  }
  // Needs the permission, a window to ask in, and a server.
  if (!allowChangeStatus(voting) || !window() || !server) co_return;
  const bool confirmed = co_await changeVotingStatusBox(*window(), voting);
  if (!confirmed) co_return;
  // With no account open, the error is shown instead of sending.
  if (!account) {
    response = ServerResponse();
    response.setErrorMessage(kNoAccount);
    updateMe();
    co_return;
  }
  Log::d(kTag,
         "onVotingStatusChanged; voting: " + voting.id.value_or("") + ", status: " + voting.status);
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  ServerResponse answer = co_await voting.sendStatusChangeRequest(*server, *event, *account);
  // A copy, not a move, because answer is checked again below.
  response = answer;
  response.isBusy = false;
  updateMe();
  if (answer.hasError()) {
    if (Window* shown = window())
      co_await alertDialogErrorBox(*shown, answer.errorMessage().value_or(""));
  }
  // Reloads after success and after failure alike, so the shown statuses follow the server.
  co_await requestEventDetails();
}

Task<void> AdminEventController::onVotingReorder(int oldIndex, int newIndex) {
  const int count = static_cast<int>(event->votings.size());
  // Ignored while an exchange runs, without a server, or when an index is out of range; newIndex
  // is a gap from 0 to count, so count itself is allowed.
  if (response.isBusy || !server || oldIndex < 0 || oldIndex >= count || newIndex < 0 ||
      newIndex > count)
    co_return;
  // After the erase, every gap behind oldIndex moves down by one. With three votings, moving 0 to
  // gap 3 (the end) gives target 2; moving 2 to gap 0 gives target 0.
  const int target = oldIndex < newIndex ? newIndex - 1 : newIndex;
  // The gaps just before and just after the voting change nothing; for example old 1 with new 1 or
  // new 2 both give target 1.
  if (target == oldIndex) co_return;
  if (!account) {
    response = ServerResponse();
    response.setErrorMessage(kNoAccount);
    updateMe();
    co_return;
  }
  // Reordered locally first, so the list shows the new order during the exchange; the client data
  // is brought in line with the vector before it is sent.
  Voting moved = std::move(event->votings[static_cast<size_t>(oldIndex)]);
  event->votings.erase(event->votings.begin() + oldIndex);
  event->votings.insert(event->votings.begin() + target, std::move(moved));
  event->updateClientDataVotingOrder();
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  ServerResponse answer = co_await event->sendUpdateRequestClientData(*server, *account);
  if (!answer.hasError()) {
    response = std::move(answer);
    response.isBusy = false;
    updateMe();
    co_return;
  }
  // The order shown is not the server's: read it back, and say why.
  Log::w(kTag, "onVotingReorder: the order was not taken: " + answer.errorMessage().value_or(""));
  // The reload replaces response, so the refusal is put back after it; in the other order the
  // error would be lost.
  co_await requestEventDetails();
  response = std::move(answer);
  response.isBusy = false;
  updateMe();
}

Task<void> AdminEventController::onEventEditText() {
  // The editor gets the shared event pointer, so its accepted changes land in this record.
  co_await openAbove(AdminEventEditTextController::create(account, event, group, server));
  // An accepted edit is in the shared record now.
  updateMe();
}

Task<void> AdminEventController::onEventEditSettings() {
  co_await openAbove(AdminEventEditSettingsController::create(account, event, group, server));
  updateMe();
}

Task<void> AdminEventController::onManageCodes() {
  if (!allow(EditType::eventCreateLots)) co_return;
  // Opens the store in case the permission came only after the details were read.
  openCodeStore();
  co_await openAbove(AdminEventLotsController::create(account, event, lots, server));
  updateMe();
}

Task<void> AdminEventController::onMembers() {
  // The stores are handed over as they are; each is null while its permission is missing.
  co_await openAbove(AdminParticipantsController::create(account, event, members, lots, server));
  // Members imported or delivered there change the member card's counters.
  updateMe();
}

Task<void> AdminEventController::onEventPreview() {
  co_await openAbove(VotingListController::create(account, server, *event, true));
  updateMe();
}

bool AdminEventController::allow(EditType editType) const {
  // Always checked against this screen's event.
  return AdminController::allowed(admin.get(), editType, *event);
}

std::string AdminEventController::eventDate() const { return SUtils::formatDate(event->date); }

bool AdminEventController::eventEditable() const { return allow(EditType::eventEdit); }

std::vector<std::string> AdminEventController::codeCardLines() const {
  // The server counters come from the event details; the local count is "-" until the code store
  // is open.
  return {"am Server erzeugt: " + std::to_string(event->lotsCreated),
          "am Server eingelöst: " + std::to_string(event->lotsRedeemed),
          "lokal gespeichert: " + countOrDash(localCounts.codes),
          "Schlüssel hinterlegt: " + std::to_string(event->keysSubmitted)};
}

bool AdminEventController::showManageCodes() const { return allow(EditType::eventCreateLots); }

bool AdminEventController::codeSettingsEditable() const {
  return allow(EditType::eventLotSettings);
}

std::vector<std::string> AdminEventController::memberCardLines() const {
  return {"vorgemerkt: " + countOrDash(localCounts.members),
          "versendet: " + countOrDash(localCounts.delivered)};
}

bool AdminEventController::membersManageable() const { return allow(EditType::eventCreateLots); }

bool AdminEventController::showAddVoting() const { return allow(EditType::votingCreate); }

bool AdminEventController::showSecondAddVoting() const {
  // Five votings show the second button; four do not.
  return showAddVoting() && event->votings.size() > 4;
}

bool AdminEventController::votingsReorderable() const { return allow(EditType::votingEdit); }

std::vector<AdminVotingRow> AdminEventController::votingRows() const {
  std::vector<AdminVotingRow> rows;
  // Taken once for all rows.
  const bool link = allow(EditType::votingEdit);
  for (const Voting& voting : event->votings) {
    AdminVotingRow row;
    row.votingId = voting.id.value_or("");
    row.title = voting.title;
    row.titleLink = link;
    row.statusIcon = voting.statusIcon();
    row.statusAction = statusAction(voting);
    row.typeTitle = voting.typeTitle();
    row.statusLine = "Status: " + voting.statusText();
    row.periodLine = dateOrDash(voting.periodStart) + " - " + dateOrDash(voting.periodEnd);
    // An empty lastVotingId highlights nothing, not even rows whose votingId is empty.
    row.highlighted = !lastVotingId.empty() && lastVotingId == row.votingId;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<Voting> AdminEventController::votingById(const std::string& votingId) const {
  for (const Voting& voting : event->votings) {
    // Returns a copy; none when no listed voting has that id.
    if (voting.id && *voting.id == votingId) return voting;
  }
  return std::nullopt;
}

}  // namespace vorlix

/*
 * Shows an event's participation-code store and its figures, and leads to registering new codes
 * with the server or listing the stored ones. The codes live in a LotController that is handed on
 * to those screens; most actions first check that its store is open, and otherwise show its last
 * error. Imports from the clipboard or a file both end in importText, which passes the text to the
 * store and then overwrites it in memory. response holds the busy flag and the error message shown
 * on the screen.
 */
#include "ui/admin/admin_event_lots_controller.h"

#include <openssl/crypto.h>

#include <chrono>

#include "ui/admin/admin_event_lots_list_controller.h"
#include "ui/admin/admin_event_lots_reg_controller.h"
#include "ui/files/file_action.h"
#include "ui/window.h"
#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminEventLotsController";

}  // namespace

std::shared_ptr<AdminEventLotsController> AdminEventLotsController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event,
    std::shared_ptr<LotController> lots, std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<AdminEventLotsController>();
  controller->account = std::move(account);
  // A null event becomes an empty record, so the getters that dereference event still work.
  controller->event = event ? std::move(event) : std::make_shared<VotingEvent>();
  controller->lots = std::move(lots);
  controller->server = std::move(server);
  controller->admin = AdminController::to();
  return controller;
}

void AdminEventLotsController::onFirstFrame() {
  // An unopened store shows its error at once; without a lot controller nothing is shown.
  if (lots && !lots->isOpen()) requireStore();
}

Task<void> AdminEventLotsController::onRefresh() {
  if (!server || response.isBusy) co_return;
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  ServerResponse answer = co_await event->sEventDetailsRequest(*server, account.get());
  // The record is shared with the overview and the list: the one who asked
  // applies the answer, after the exchange.
  if (!event->applyEventDetails(answer) && !answer.hasError())
    answer.setErrorMessage("Die Veranstaltung konnte nicht gelesen werden.");
  response = std::move(answer);
  response.isBusy = false;
  updateMe();
}

Task<void> AdminEventLotsController::onGoToAdminEventLotsReg() {
  if (!allowRegisterLots()) co_return;
  // The count taken before opening lets a partly successful registration still trigger a refresh.
  // For example, with 100 codes before and 150 after a refused request, done is false but the
  // counts differ.
  const size_t before = lots ? lots->count() : 0;
  std::optional<std::any> result =
      co_await openAbove(AdminEventLotsRegController::create(account, event, lots, server));
  // Done only when the screen returned a bool that is true; any other result counts as not done.
  const bool done = result && result->has_value() && std::any_cast<bool>(&*result) &&
                    std::any_cast<bool>(*result);
  // Codes stored by requests before a refused one count too: the server's
  // figures changed either way.
  if (done || (lots && lots->count() != before)) run(onRefresh());
  updateMe();
}

Task<void> AdminEventLotsController::onGoToAdminEventLotsList() {
  if (!hasCodes()) co_return;
  co_await openAbove(AdminEventLotsListController::create(account, event, lots, server));
  updateMe();
}

bool AdminEventLotsController::requireStore() {
  if (storeOpen()) return true;
  response = ServerResponse();
  // The store's own error if it has one, else the generic no-store text.
  response.setErrorMessage(lots && !lots->lastError().empty() ? lots->lastError()
                                                               : LotController::kNoStore);
  updateMe();
  return false;
}

Task<void> AdminEventLotsController::onCopyLotListClipboard() {
  Window* shown = window();
  if (!shown || !hasCodes() || busy()) co_return;
  // The text is made in one go (milliseconds for a hundred thousand codes);
  // the cover keeps the buttons from a second press meanwhile.
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  shown->copyToClipboard(lots->copyText());
  Log::d(kTag, "onCopyLotListClipboard: codes: " + std::to_string(lots->count()));
  response.isBusy = false;
  updateMe();
  shown->showMessage(kCopied, std::chrono::seconds(1));
}

Task<void> AdminEventLotsController::onImportFromClipboard() {
  Window* shown = window();
  if (!shown || busy()) co_return;
  if (!requireStore()) co_return;
  std::optional<std::string> text = co_await shown->readClipboardText();
  // The caller's message for a missing clipboard text, passed on so importText can tell why
  // nothing came.
  std::string missing = kClipboardEmpty;
  co_await importText(std::move(text), std::move(missing));
}

Task<void> AdminEventLotsController::onImportFromFile() {
  Window* shown = window();
  if (!shown || busy()) co_return;
  if (!requireStore()) co_return;
  std::optional<std::string> text =
      co_await FileActions::textFileFromExternalStorage(*shown, "Exports", kImportFileTitle);
  // Nothing chosen (or unreadable, which the file helper logs).
  if (!text) co_return;
  std::string missing = kFileUnreadable;
  co_await importText(std::move(text), std::move(missing));
}

Task<void> AdminEventLotsController::importText(std::optional<std::string> text,
                                                std::string missing) {
  Window* shown = window();
  // The store is checked again after the read that the callers awaited.
  if (!shown || !requireStore()) co_return;
  response = ServerResponse();
  // Null or whitespace-only text counts as missing and shows the caller's message.
  if (!text || SUtils::trimAscii(*text).empty()) {
    response.setErrorMessage(std::move(missing));
    updateMe();
    co_return;
  }
  LotImportResult result = lots->importText(*text);
  // The text is overwritten in place once the store has it, so the codes do not stay in this
  // string.
  OPENSSL_cleanse(text->data(), text->size());
  // A failed import and one that took no codes both stay on screen as an error; a successful
  // import shows its message for four seconds instead.
  if (result.error || result.taken == 0) {
    // Nothing taken: the reason stays on the screen.
    response.setErrorMessage(result.message());
    updateMe();
    co_return;
  }
  updateMe();
  shown->showMessage(result.message(), std::chrono::seconds(4));
}

std::string AdminEventLotsController::storedCount() const {
  // Zero while the store is closed, so the figures are never read from a closed store.
  return std::to_string(storeOpen() ? lots->count() : 0);
}

std::string AdminEventLotsController::availableCount() const {
  return std::to_string(storeOpen() ? lots->countWithStatus(LotCode::kActive) : 0);
}

bool AdminEventLotsController::allowRegisterLots() const {
  return AdminController::allowed(admin.get(), EditType::eventCreateLots, *event);
}

std::string AdminEventLotsController::eventDate() const { return SUtils::formatDate(event->date); }

std::string AdminEventLotsController::createdLine() const {
  return "Erzeugte Codes: " + std::to_string(event->lotsCreated);
}

}  // namespace vorlix

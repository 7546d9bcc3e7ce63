/*
 * Backs the code list screen. A search narrows the rows to store positions that match, and
 * shownPosition maps each row back to a position. Status changes go through
 * onLotCodeStatusChanged, which keeps the screen busy until the LotController's invalidate
 * answers; onDeactivateActive feeds it every active position once the person confirms. The list
 * height is derived from three measured heights.
 */
#include "ui/admin/admin_event_lots_list_controller.h"

#include <algorithm>
#include <chrono>

#include "ui/window.h"
#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminEventLotsListController";

}  // namespace

std::shared_ptr<AdminEventLotsListController> AdminEventLotsListController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event,
    std::shared_ptr<LotController> lots, std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<AdminEventLotsListController>();
  controller->account = std::move(account);
  // A null event is replaced with an empty VotingEvent, so eventName, eventDate and createdLine
  // can dereference event without a check.
  controller->event = event ? std::move(event) : std::make_shared<VotingEvent>();
  controller->lots = std::move(lots);
  controller->server = std::move(server);
  return controller;
}

void AdminEventLotsListController::onLotCodeSearch(TextInput text) {
  search = std::move(text);
  // An empty text or a missing store drops the result, so shownCount and shownPosition fall back
  // to every stored code in store order.
  if (search.text.empty() || !lots) {
    searchResult.reset();
  } else {
    searchResult = lots->indexesContaining(search.text);
  }
  // Bumped on every search change, even when the matches are the same, so the page rebuilds its
  // rows.
  ++_rowsVersion;
  updateMe();
}

void AdminEventLotsListController::onCopyLotToClipboard(size_t position) {
  Window* shown = window();
  std::optional<LotCode> code = codeAt(position);
  // Nothing is copied without a window, a code at that position, or a c on that code.
  if (!shown || !code || !code->c) return;
  shown->copyToClipboard(*code->c);
  shown->showMessage(kCopied, std::chrono::seconds(1));
}

Task<void> AdminEventLotsListController::onDeactivateActive() {
  Window* shown = window();
  if (!shown || busy()) co_return;
  // A named dialog: a temporary in the awaited call would be destroyed twice
  // by this compiler's coroutines.
  OkCancelDialog dialog;
  dialog.title = kDeactivateTitle;
  dialog.message = kDeactivateText;
  dialog.okLabel = kDeactivateOk;
  dialog.cancelLabel = "Abbrechen";
  dialog.destructive = true;
  dialog.dismissible = true;
  const bool confirmed = co_await shown->showOkCancel(std::move(dialog));
  Log::d(kTag, std::string("onDeactivateActive; result:") + (confirmed ? "true" : "false"));
  // Checked again after the dialog, because an invalidation may have started or the active codes
  // may have gone while it was open.
  if (!confirmed || activeLotCodeCount() < 1 || busy() || !lots) co_return;
  std::vector<size_t> active;
  // With codes 0 to 4 where 1 and 3 are active, active becomes {1, 3}.
  for (size_t i = 0; i < lots->count(); ++i) {
    std::optional<LotCode> code = lots->getLotCodeByIndex(i);
    if (code && code->s == LotCode::kActive) active.push_back(i);
  }
  co_await onLotCodeStatusChanged(std::move(active), LotCode::kInvalidated);
}

Task<void> AdminEventLotsListController::onLotCodeStatusChanged(std::vector<size_t> positions,
                                                                int status) {
  // Nothing sets a code back to active, and a used code stays used.
  if (status != LotCode::kInvalidated || !lots || busy()) co_return;
  // For example, {2, 5, 7} with code 5 already invalidated and code 7 used leaves {2}.
  std::erase_if(positions, [this, status](size_t position) {
    std::optional<LotCode> code = codeAt(position);
    return !code || code->s == status || code->s == LotCode::kUsed;
  });
  if (positions.empty()) co_return;
  // The old error is cleared and busy is set before the await, so the page disables its controls
  // while the server answers.
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  ServerResponse answer = co_await lots->invalidate(std::move(positions));
  // A refusal leaves every status; the error shows at the top.
  response = std::move(answer);
  response.isBusy = false;
  updateMe();
}

void AdminEventLotsListController::onBodySize(int height) {
  if (_bodySize == height) return;
  _bodySize = height;
  updateLotListWidget();
}

void AdminEventLotsListController::onTitleSize(int height) {
  if (_titleSize == height) return;
  _titleSize = height;
  updateLotListWidget();
}

void AdminEventLotsListController::onButtonsSize(int height) {
  if (_buttonsSize == height) return;
  _buttonsSize = height;
  updateLotListWidget();
}

void AdminEventLotsListController::updateLotListWidget() {
  // Until all three heights are known, lotListHeight stays at kInitialListHeight.
  if (!_bodySize || !_titleSize || !_buttonsSize) return;
  // The body measured is below the title bar already. A small window would
  // leave nothing for the list: it keeps a height one can still scroll in.
  const int height = std::max(kMinListHeight, *_bodySize - *_titleSize - *_buttonsSize);
  // With body 900, title 350 and buttons 80 the list gets 470. With body 500 the result would be
  // 70, which is raised to 200. An unchanged height skips updateMe.
  if (height == lotListHeight) return;
  lotListHeight = height;
  Log::d(kTag, "updateLotListWidget; lotListHeight: " + std::to_string(lotListHeight));
  updateMe();
}

size_t AdminEventLotsListController::shownCount() const {
  // With a search, this is the number of matches; without one, it is the store's count, or 0 while
  // the store is closed.
  if (searchResult) return searchResult->size();
  return lots && lots->isOpen() ? lots->count() : 0;
}

size_t AdminEventLotsListController::shownPosition(size_t row) const {
  // A row past the end of the search result gives SIZE_MAX instead of a real position.
  if (searchResult) return row < searchResult->size() ? (*searchResult)[row] : SIZE_MAX;
  return row;
}

std::optional<LotCode> AdminEventLotsListController::codeAt(size_t position) const {
  return lots ? lots->getLotCodeByIndex(position) : std::nullopt;
}

std::vector<std::pair<int, std::string>> AdminEventLotsListController::statusChoices(int status) {
  // A used or invalidated code offers only its own status, so its drop-down cannot change it. Any
  // other status offers active and invalidated.
  if (status == LotCode::kUsed) return {{LotCode::kUsed, LotCode::statusText(LotCode::kUsed)}};
  if (status == LotCode::kInvalidated)
    return {{LotCode::kInvalidated, LotCode::statusText(LotCode::kInvalidated)}};
  return {{LotCode::kActive, LotCode::statusText(LotCode::kActive)},
          {LotCode::kInvalidated, LotCode::statusText(LotCode::kInvalidated)}};
}

int64_t AdminEventLotsListController::activeLotCodeCount() const {
  return lots && lots->isOpen() ? lots->countWithStatus(LotCode::kActive) : 0;
}

bool AdminEventLotsListController::allowDeactivate() const {
  return activeLotCodeCount() >= 1 && !busy();
}

std::string AdminEventLotsListController::emptyText() const {
  if (shownCount() > 0) return "";
  // Tells an empty search result from an empty store.
  return searchResult ? kNothingFound : kNoCodes;
}

std::string AdminEventLotsListController::eventDate() const {
  return SUtils::formatDate(event->date);
}

std::string AdminEventLotsListController::createdLine() const {
  return "Erzeugte Codes: " + std::to_string(event->lotsCreated);
}

}  // namespace vorlix

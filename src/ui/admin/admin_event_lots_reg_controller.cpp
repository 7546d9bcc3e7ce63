/*
 * Backs the code generation screen. onCount keeps the field and the count in step. onEnter or the
 * button starts onCodesRequest, which asks the LotController for the codes and takes progress
 * reports through a callback until the answer arrives. allowRequest gates both the button and the
 * request. onWillPop blocks Back while this screen or the LotController is busy.
 */
#include "ui/admin/admin_event_lots_reg_controller.h"

#include <algorithm>

#include "ui/window.h"
#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminEventLotsRegController";

// The count the field holds: ASCII digits alone, at most the field's length.
std::optional<int64_t> countOf(const std::string& text) {
  // The length is checked first, so at most 7 digits are summed and the value stays below
  // 10,000,000. For example, "0042" gives 42 and "12a" gives no value.
  if (text.empty() || text.size() > AdminEventLotsRegController::kCountMaxLength) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::shared_ptr<AdminEventLotsRegController> AdminEventLotsRegController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event,
    std::shared_ptr<LotController> lots, std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<AdminEventLotsRegController>();
  controller->account = std::move(account);
  // A missing event becomes an empty VotingEvent, so administrable and the accessors can
  // dereference it.
  controller->event = event ? std::move(event) : std::make_shared<VotingEvent>();
  controller->lots = std::move(lots);
  controller->server = std::move(server);
  controller->admin = AdminController::to();
  return controller;
}

void AdminEventLotsRegController::onCount(TextInput value) {
  if (value.text.empty()) {
    count = 0;
    countField = std::move(value);
  } else if (std::optional<int64_t> typed = countOf(value.text)) {
    count = *typed;
    countField = std::move(value);
  } else {
    // A letter, a sign or a space: the previous count comes back, the
    // cursor after it.
    countField.setText(std::to_string(count));
  }
  updateMe();
}

void AdminEventLotsRegController::onEnter() {
  if (allowRequest()) {
    run(onCodesRequest());
  } else {
    // With no request allowed, Enter runs onCount again on the field as it stands.
    onCount(countField);
  }
}

Task<void> AdminEventLotsRegController::onCodesRequest() {
  // Checked again because the coroutine can also be started directly, not only through onEnter.
  if (!allowRequest()) co_return;
  if (!lots) co_return;
  response = ServerResponse();
  response.isBusy = true;
  progressDone = 0;
  // Starts at the requested count, so showProgress knows at once whether several requests are
  // needed.
  progressTotal = count;
  updateMe();
  // The callback may fire after the screen is gone; the weak pointer is checked before any field
  // is touched.
  std::weak_ptr<ScreenController> weak = weak_from_this();
  LotController::Progress progress = [weak, this](int64_t done, int64_t total) {
    if (weak.expired()) return;
    progressDone = done;
    progressTotal = total;
    updateMe();
  };
  ServerResponse answer = co_await lots->requestCodes(count, std::move(progress));
  response = std::move(answer);
  response.isBusy = false;
  // On a refusal, count and the field stay as they are.
  if (response.hasError()) {
    Log::w(kTag, "onCodesRequest: refused: " + response.errorMessage().value_or(""));
    updateMe();
    co_return;
  }
  updateMe();
  if (Window* shown = window()) shown->close(*this, true);
}

bool AdminEventLotsRegController::onWillPop() {
  return !response.isBusy && !(lots && lots->busy());
}

bool AdminEventLotsRegController::administrable() const {
  return AdminController::allowed(admin.get(), EditType::eventCreateLots, *event);
}

bool AdminEventLotsRegController::allowRequest() const {
  // A closed store is no reason to disable the button: the request then
  // says why on this screen.
  return administrable() && count > 0 && !response.isBusy && lots && !lots->busy();
}

bool AdminEventLotsRegController::showProgress() const {
  // True only while busy and when the total exceeds kMaxCodesPerRequest, that is, when more than
  // one request is needed.
  return response.isBusy && progressTotal > LotController::kMaxCodesPerRequest;
}

double AdminEventLotsRegController::progressFraction() const {
  // A zero total gives 0 instead of a division by zero. The clamp turns a done count above the
  // total into 1.0; for example, 250 of 200 gives 1.0.
  if (progressTotal <= 0) return 0.0;
  return std::clamp(static_cast<double>(progressDone) / static_cast<double>(progressTotal), 0.0,
                    1.0);
}

std::string AdminEventLotsRegController::progressText() const {
  return std::to_string(progressDone) + " von " + std::to_string(progressTotal) + " Codes";
}

std::string AdminEventLotsRegController::eventDate() const {
  return SUtils::formatDate(event->date);
}

std::string AdminEventLotsRegController::createdLine() const {
  return "Erstellte Codes: " + std::to_string(event->lotsCreated);
}

}  // namespace vorlix

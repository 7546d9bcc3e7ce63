/*
 * Answers, for one event, what the participation-code screen shows, and leaves inputs, checks and
 * submission to the shared EventController. Each visibility answer is worked out on every call
 * from the event's kinds (paper lots, lot codes) and the wallet's account for it, so a redraw
 * after a submission reflects the new account.
 */
#include "ui/event/event_lot_controller.h"

#include <cstdlib>

#include "objects/account.h"
#include "ui/event/event_controller.h"
#include "ui/window.h"
#include "utils/s_util_date.h"

namespace vorlix {

std::shared_ptr<EventLotController> EventLotController::create(
    std::shared_ptr<EventController> events, VotingEvent event) {
  auto controller = std::make_shared<EventLotController>();
  controller->events = std::move(events);
  controller->event = std::move(event);
  return controller;
}

std::shared_ptr<Account> EventLotController::account() const {
  return events ? events->accountForEvent(event) : nullptr;
}

bool EventLotController::showInputs() const {
  auto found = account();
  // Inputs are hidden only when an account exists but is not valid.
  return !found || found->isValidAccount();
}

bool EventLotController::showIdCard() const { return showInputs() && event.paperLots; }

bool EventLotController::idInputsShown() const {
  auto found = account();
  // Once the account holds privateKeyXB64Enc, the id inputs and the code card are hidden.
  return showIdCard() && !(found && found->privateKeyXB64Enc);
}

bool EventLotController::showOr() const {
  return showInputs() && event.paperLots && event.lotCodes;
}

bool EventLotController::showCodeCard() const {
  auto found = account();
  return showInputs() && event.lotCodes && !(found && found->privateKeyXB64Enc);
}

std::string EventLotController::headTitle() const {
  const std::string date = event.date ? SUtilDate::shortDate("", *event.date) : std::string();
  // Without a date the name stands alone.
  if (date.empty()) return event.name;
  return date + ", " + event.name;
}

bool EventLotController::numericKeyboard(const std::string& charList) {
  if (charList.empty()) return false;
  char* end = nullptr;
  // Numeric only when strtoll consumes the whole list; e.g. "0123456789" yields true, while "12ab"
  // stops at 'a' and yields false.
  std::strtoll(charList.c_str(), &end, 10);
  return end && *end == '\0';
}

Task<void> EventLotController::continueWithoutLogin() {
  // Ignored once the screen is no longer shown, so a late press cannot open a second voting list.
  if (!events || !isShown()) co_return;
  co_await events->goToVotingPage(event, true);
}

void EventLotController::back() {
  if (Window* shown = window()) shown->close(*this);
}

}  // namespace vorlix

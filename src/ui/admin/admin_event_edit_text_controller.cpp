/*
 * Edits an event's text on a copy, the draft, which is taken when the screen is created. The name
 * and short description are typed into fields, the date comes from a picker, and the description
 * comes from the markdown editor opened above this screen. onSubmit first trims the fields into
 * the draft. A new event, which has no id, is then handed unsent to the settings editor, which
 * replaces this screen. An existing event is sent as a signed update, and only an accepted answer
 * copies its four text values into the shared event and asks the list to reload. response holds
 * the busy flag that blocks a second refresh or submit, and the error shown.
 */
#include "ui/admin/admin_event_edit_text_controller.h"

#include <utility>

#include "exchange/http_controller.h"
#include "message_type/event_update_request.h"
#include "ui/admin/admin_event_edit_settings_controller.h"
#include "ui/admin/admin_markdown_controller.h"
#include "ui/markdown/markdown_view_controller.h"
#include "utils/date_time.h"
#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminEventEditTextController";

// Reduces a moment to its local calendar day, since the picker takes and returns days, not times.
CalendarDate dayOf(DateTime time) {
  const LocalDateTime local = toLocal(time);
  return {local.year, local.month, local.day};
}

}  // namespace

std::shared_ptr<AdminEventEditTextController> AdminEventEditTextController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event, Group group,
    std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<AdminEventEditTextController>();
  // A null event means a new one: it is administrable, belongs to this server (an empty url
  // without a server) and has the account's user as its only admin when the account has a user id.
  if (!event) {
    // A new event exists only here until the settings editor defines it.
    event = std::make_shared<VotingEvent>();
    event->administrable = true;
    event->serverUrl = server ? server->url : std::string();
    if (account && account->userId) event->admins = {*account->userId};
  }
  controller->account = std::move(account);
  controller->event = std::move(event);
  // The draft is copied after the new-event branch, so a new event's defaults are in it; edits to
  // the draft leave the shared record untouched.
  controller->draft = *controller->event;
  controller->group = std::move(group);
  controller->server = std::move(server);
  controller->admin = AdminController::to();
  return controller;
}

void AdminEventEditTextController::onFirstFrame() {
  name.setText(draft.name);
  shortDescription.setText(draft.clientData.shortDescription);
  updateMe();
}

Task<void> AdminEventEditTextController::onRefresh() {
  // With no server, a new event (nothing on the server to read yet) or an exchange already
  // running, the screen only redraws.
  if (!server || isNew() || response.isBusy) {
    updateMe();
    co_return;
  }
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  ServerResponse answer = co_await draft.sEventDetailsRequest(*server, account.get());
  // The server's event under what was chosen here: the fields keep their
  // text, the date and description their choice.
  VotingEvent refreshed = draft;
  // The answer is applied to a copy, not to the draft, so a failed read leaves the draft exactly
  // as it was.
  if (refreshed.applyEventDetails(answer)) {
    refreshed.name = draft.name;
    refreshed.date = draft.date;
    refreshed.clientData.shortDescription = draft.clientData.shortDescription;
    refreshed.clientData.description = draft.clientData.description;
    draft = std::move(refreshed);
  } else if (!answer.hasError()) {
    answer.setErrorMessage("Die Veranstaltung konnte nicht gelesen werden.");
  }
  response = std::move(answer);
  response.isBusy = false;
  updateMe();
}

DateRange AdminEventEditTextController::dateRange(const CalendarDate& today) {
  // Only today's year is used; the month and day play no part in the range.
  return {CalendarDate{today.year, 1, 1}, CalendarDate{today.year + 10, 1, 1}};
}

Task<void> AdminEventEditTextController::onDateOpen() {
  Window* shown = window();
  if (!shown || !allowEdit()) co_return;
  const DateTime now = dateTimeNow();
  // The picker opens on the draft's day, or on today when the event has no date yet.
  std::optional<CalendarDate> picked =
      co_await shown->pickDate(dayOf(draft.date.value_or(now)), dateRange(dayOf(now)));
  // Cancelled: the date stays as it was.
  if (!picked) co_return;
  draft.date = localDateTime(picked->year, picked->month, picked->day);
  updateMe();
}

Task<void> AdminEventEditTextController::onDescriptionEdit() {
  if (!allowEdit()) co_return;
  // The editor gets the current description and the trimmed name; only a string result is taken,
  // trimmed, and anything else, including a closed editor, leaves the description as it was.
  std::optional<std::any> result = co_await openAbove(
      AdminMarkdownController::create(draft.clientData.description, SUtils::trim(name.text)));
  if (result) {
    if (const auto* text = std::any_cast<std::string>(&*result)) {
      Log::d(kTag, "onDescriptionEdit => result: " + std::to_string(text->size()) + " bytes");
      draft.clientData.description = SUtils::trim(*text);
    }
  }
  updateMe();
}

void AdminEventEditTextController::onDescriptionPreview() {
  showMarkdownView(*this, draft.name, draft.clientData.description);
}

void AdminEventEditTextController::onTitleChanged(TextInput value) {
  name = std::move(value);
  updateMe();
}

void AdminEventEditTextController::onShortDescriptionChanged(TextInput value) {
  shortDescription = std::move(value);
  updateMe();
}

void AdminEventEditTextController::setEventData() {
  draft.name = SUtils::trim(name.text);
  draft.clientData.shortDescription = SUtils::trim(shortDescription.text);
}

Task<void> AdminEventEditTextController::onSubmit() {
  if (!allowSubmit()) co_return;
  // The fields go into the draft first, so both the hand-over and the update carry the trimmed
  // text.
  setEventData();
  if (isNew()) {
    // Nothing is sent yet: the settings editor takes the new event on and
    // takes this screen's place, so that leaving it returns to the list.
    if (Window* shown = window()) {
      // The settings editor gets a fresh shared record made from the draft, not the record this
      // screen was given.
      co_await shown->replace(*this, AdminEventEditSettingsController::create(
                                         account, std::make_shared<VotingEvent>(draft), group,
                                         server));
    }
    co_return;
  }
  // An existing event needs both an account to sign with and a server to send to; without them the
  // error is shown and nothing is sent.
  if (!account || !server) {
    response = ServerResponse();
    response.setErrorMessage(kNoAccount);
    updateMe();
    co_return;
  }
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  // sent is fixed before the await, so the shared record takes exactly what went to the server
  // even if the draft changes during the exchange.
  const VotingEvent sent = draft;
  Map message = eventUpdateRequest(sent);
  HttpController http;
  ServerResponse answer =
      co_await http.serverRequestSigned(*account, std::move(message), *server);
  response = std::move(answer);
  response.isBusy = false;
  // Only an ok response without an error counts as accepted; anything else keeps the screen open
  // with the message.
  if (response.isOk() && !response.hasError()) {
    // Accepted: now the shared record shows it, and the list reloads when
    // the person returns to it.
    event->name = sent.name;
    event->date = sent.date;
    event->clientData.shortDescription = sent.clientData.shortDescription;
    event->clientData.description = sent.clientData.description;
    if (admin) admin->forceUpdateEvents = true;
    if (Window* shown = window()) shown->close(*this);
    co_return;
  }
  Log::w(kTag, "onSubmit: not accepted: " + response.errorMessage().value_or(""));
  updateMe();
}

bool AdminEventEditTextController::allowEdit() const {
  return AdminController::allowed(admin.get(), EditType::eventEdit, draft);
}

bool AdminEventEditTextController::allowSubmit() const {
  // Submit needs edit rights, text in the name field and no exchange running.
  return allowEdit() && !name.text.empty() && !response.isBusy;
}

std::string AdminEventEditTextController::nameLabel() const {
  return allowEdit() ? std::string(kNameHint) + "  (*)" : std::string(kNameHint) + " ";
}

std::string AdminEventEditTextController::dateText() const {
  return SUtils::formatDate(draft.date);
}

void AdminEventEditTextController::wipeInput() {
  name.wipe();
  shortDescription.wipe();
}

}  // namespace vorlix

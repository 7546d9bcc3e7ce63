/*
 * Edits an event's estimated turnout and the formats of its naming, participation codes and
 * credentials, then sends them as a new event definition or as an update. create copies an
 * existing event's formats into the start values, which onFirstFrame and onReset write into the
 * text fields; onFieldChanged replaces one field at a time. onSubmit builds the event with
 * eventToSend, sends it signed, and on acceptance copies the sent values into the shared record,
 * refreshes the event list and closes the screen. Editing and submitting depend on
 * eventLotSettings, which onRefresh can withdraw by reading a non-zero lotsCreated from the
 * server.
 */
#include "ui/admin/admin_event_edit_settings_controller.h"

#include <charconv>
#include <utility>

#include "exchange/http_controller.h"
#include "message_type/event_definition.h"
#include "message_type/event_update_request.h"
#include "ui/admin/admin_event_list_controller.h"
#include "ui/window.h"
#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminEventEditSettingsController";

// The whole trimmed text as a number; none when it is not one.
template <class Int>
std::optional<Int> integerOf(const TextInput& input) {
  const std::string text = SUtils::trim(input.text);
  Int number = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  // " 12 " gives 12; "12a" stops at 'a' and gives none; an empty text gives none; a value beyond
  // Int's range fails with an error and gives none.
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return number;
}

void setNumber(TextInput& input, int64_t number) { input.setText(std::to_string(number)); }

}  // namespace

// Character limits per field, for example up to seven digits for the turnout and two for the code
// length.
int AdminEventEditSettingsController::maxLength(Field field) {
  switch (field) {
    case Field::turnout:
      return 7;
    case Field::codeLength:
    case Field::codeGroupLength:
      return 2;
    case Field::counterWidth:
    case Field::namingCheckDigits:
    case Field::namingGroupLength:
    case Field::codeCheckDigits:
      return 1;
  }
  // Reached only for a value outside the named enumerators.
  return 1;
}

std::shared_ptr<AdminEventEditSettingsController> AdminEventEditSettingsController::create(
    std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event, Group group,
    std::shared_ptr<VotingServer> server) {
  auto controller = std::make_shared<AdminEventEditSettingsController>();
  controller->event = event ? std::move(event) : std::make_shared<VotingEvent>();
  // A new event keeps default-constructed start values.
  if (!controller->isNew()) {
    controller->startNaming = controller->event->namingValues;
    controller->startLotCodes = controller->event->lotCodeValues;
    controller->startCredentials = controller->event->credentialValues;
  }
  controller->account = std::move(account);
  controller->group = std::move(group);
  controller->server = std::move(server);
  controller->admin = AdminController::to();
  return controller;
}

void AdminEventEditSettingsController::onFirstFrame() {
  if (!isNew()) {
    // An event whose server gave no turnout shows 0.
    setNumber(estimatedTurnout, std::max<int64_t>(event->estimatedTurnout, 0));
  }
  setDefaults();
  updateMe();
}

void AdminEventEditSettingsController::setDefaults() {
  setNumber(counterWidth, startNaming.counterWidth);
  setNumber(namingCheckDigits, startNaming.crcLength);
  setNumber(namingGroupLength, startNaming.groupLength);
  namingGroupSeparator.setText(startNaming.groupSeparator);
  setNumber(codeLength, startLotCodes.finalLength);
  setNumber(codeCheckDigits, startLotCodes.crcLength);
  setNumber(codeGroupLength, startLotCodes.groupLength);
  codeGroupSeparator.setText(startLotCodes.groupSeparator);
  setNumber(credentialLength, startCredentials.finalLength);
  setNumber(credentialCheckDigits, startCredentials.crcLength);
  setNumber(credentialGroupLength, startCredentials.groupLength);
  credentialGroupSeparator.setText(startCredentials.groupSeparator);
}

void AdminEventEditSettingsController::onReset() {
  // Reset works only while the settings may be edited.
  if (!allowEdit()) return;
  setDefaults();
  updateMe();
}

void AdminEventEditSettingsController::onTogglePanel(std::size_t index) {
  // An index past the panels is ignored.
  if (index >= expanded.size()) return;
  expanded[index] = !expanded[index];
  updateMe();
}

TextInput& AdminEventEditSettingsController::field(Field which) {
  switch (which) {
    case Field::turnout:
      return estimatedTurnout;
    case Field::counterWidth:
      return counterWidth;
    case Field::namingCheckDigits:
      return namingCheckDigits;
    case Field::namingGroupLength:
      return namingGroupLength;
    case Field::codeLength:
      return codeLength;
    case Field::codeCheckDigits:
      return codeCheckDigits;
    case Field::codeGroupLength:
      return codeGroupLength;
  }
  // An unknown Field value falls back to the turnout input.
  return estimatedTurnout;
}

void AdminEventEditSettingsController::onFieldChanged(Field which, TextInput value) {
  if (!allowEdit()) return;
  // The whole input is replaced, not only its text.
  field(which) = std::move(value);
  updateMe();
}

Task<void> AdminEventEditSettingsController::onRefresh() {
  // A new event has nothing to read; the screen still redraws.
  if (!server || isNew() || response.isBusy) {
    updateMe();
    co_return;
  }
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  ServerResponse answer = co_await event->sEventDetailsRequest(*server, account.get());
  // Only the answer is kept: the fields keep what they hold, and the shared
  // record changes only through an accepted edit. Whether codes were made
  // meanwhile is what matters here.
  VotingEvent read = *event;
  if (read.applyEventDetails(answer)) {
    event->lotsCreated = read.lotsCreated;
  } else if (!answer.hasError()) {
    answer.setErrorMessage("Die Veranstaltung konnte nicht gelesen werden.");
  }
  response = std::move(answer);
  response.isBusy = false;
  updateMe();
}

bool AdminEventEditSettingsController::allowEdit() const {
  return AdminController::allowed(admin.get(), EditType::eventLotSettings, *event);
}

bool AdminEventEditSettingsController::allowSubmit() const {
  // The turnout must parse as int64_t and each of the nine format numbers as int; the separators
  // are not checked, while an empty code length blocks sending.
  if (!allowEdit() || response.isBusy) return false;
  if (!integerOf<int64_t>(estimatedTurnout)) return false;
  for (const TextInput* number :
       {&codeLength, &codeCheckDigits, &codeGroupLength, &credentialLength,
        &credentialCheckDigits, &credentialGroupLength, &counterWidth, &namingCheckDigits,
        &namingGroupLength}) {
    if (!integerOf<int>(*number)) return false;
  }
  return true;
}

VotingEvent AdminEventEditSettingsController::eventToSend() const {
  VotingEvent sent = *event;
  // After allowSubmit passed, value_or(0) is not reached for the turnout or the checked numbers.
  sent.estimatedTurnout = integerOf<int64_t>(estimatedTurnout).value_or(0);
  // Starting from the start values keeps any format members the form does not show.
  sent.lotCodeValues = startLotCodes;
  sent.lotCodeValues.finalLength = integerOf<int>(codeLength).value_or(0);
  sent.lotCodeValues.crcLength = integerOf<int>(codeCheckDigits).value_or(0);
  sent.lotCodeValues.groupLength = integerOf<int>(codeGroupLength).value_or(0);
  sent.lotCodeValues.groupSeparator = codeGroupSeparator.text;
  sent.credentialValues = startCredentials;
  sent.credentialValues.finalLength = integerOf<int>(credentialLength).value_or(0);
  sent.credentialValues.crcLength = integerOf<int>(credentialCheckDigits).value_or(0);
  sent.credentialValues.groupLength = integerOf<int>(credentialGroupLength).value_or(0);
  sent.credentialValues.groupSeparator = credentialGroupSeparator.text;
  sent.namingValues = startNaming;
  sent.namingValues.counterWidth = integerOf<int>(counterWidth).value_or(0);
  sent.namingValues.crcLength = integerOf<int>(namingCheckDigits).value_or(0);
  sent.namingValues.groupLength = integerOf<int>(namingGroupLength).value_or(0);
  sent.namingValues.groupSeparator = namingGroupSeparator.text;
  // Events are defined and changed here with participation codes only.
  sent.lotCodes = true;
  sent.paperLots = false;
  return sent;
}

Task<void> AdminEventEditSettingsController::onSubmit() {
  if (!allowSubmit()) co_return;
  // A missing server is reported with the same no-account message.
  if (!account || !server) {
    response = ServerResponse();
    response.setErrorMessage(kNoAccount);
    updateMe();
    co_return;
  }
  const VotingEvent sent = eventToSend();
  // Decided once, before the exchange, and used both to build the message and to apply the answer.
  const bool defining = isNew();
  response = ServerResponse();
  response.isBusy = true;
  updateMe();
  // Built before the exchange: no temporaries inside the awaited expression.
  Map message = defining ? eventDefinition(group.id, sent) : eventUpdateRequest(sent);
  HttpController http;
  ServerResponse answer =
      co_await http.serverRequestSigned(*account, std::move(message), *server);
  response = std::move(answer);
  response.isBusy = false;
  // A refused request leaves the screen open with the fields as typed.
  if (!response.isOk() || response.hasError()) {
    Log::w(kTag, "onSubmit: not accepted: " + response.errorMessage().value_or(""));
    updateMe();
    co_return;
  }
  // Accepted: the shared record takes what the server now holds.
  if (defining) {
    *event = sent;
    // A new event takes its id from the answer's "Event-Id".
    event->eventId = response.map().get("Event-Id").toText();
  } else {
    // An update copies only the settings members; every other member of the shared record stays.
    event->estimatedTurnout = sent.estimatedTurnout;
    event->namingValues = sent.namingValues;
    event->lotCodeValues = sent.lotCodeValues;
    event->credentialValues = sent.credentialValues;
    event->lotCodes = sent.lotCodes;
    event->paperLots = sent.paperLots;
  }
  // The accepted values become the start values, so a reset returns to them.
  startNaming = sent.namingValues;
  startLotCodes = sent.lotCodeValues;
  startCredentials = sent.credentialValues;
  // The list reloads now, also while the overview still covers it.
  if (auto list = AdminEventListController::to()) list->run(list->onRefresh());
  // The screen closes itself only after an accepted submit.
  if (Window* shown = window()) shown->close(*this);
}

void AdminEventEditSettingsController::wipeInput() {
  // Clears all thirteen listed inputs, the separators included.
  for (TextInput* input :
       {&estimatedTurnout, &codeLength, &codeCheckDigits, &codeGroupLength, &codeGroupSeparator,
        &credentialLength, &credentialCheckDigits, &credentialGroupLength,
        &credentialGroupSeparator, &counterWidth, &namingCheckDigits, &namingGroupLength,
        &namingGroupSeparator})
    input->clear();
}

}  // namespace vorlix

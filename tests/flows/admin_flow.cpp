/*
 * Implements the AdminFlow helpers, which drive the admin screens through the window stack and
 * also create data on the server directly. openList and openEvent run the same actions a person
 * would trigger, take the new top screen from the window, and then wait on that controller's
 * response. defineEvent and sendSigned talk to the server without any screen, so a test must
 * refresh the list before openEvent can find an event made that way. openEvent dereferences list,
 * so openList has to run first.
 */
#include "admin_flow.h"

#include <glib.h>

#include "async/run_sync.h"
#include "exchange/http_controller.h"
#include "message_type/event_definition.h"
#include "message_type/voting_definition.h"
#include "objects/voting_server.h"

namespace vorlix::test {

// Moderator tools are switched on before the card action, so the home screen's moderator card
// leads to the admin event list.
std::shared_ptr<AdminEventListController> AdminFlow::openList() {
  mc->setModeratorTools(true);
  index->run(index->onCardAction(IndexCardKind::moderator));
  list = std::dynamic_pointer_cast<AdminEventListController>(window.top());
  // EXPECT rather than ASSERT, because ASSERT_* cannot return from a function that returns a
  // value; callers check the returned pointer themselves.
  EXPECT_NE(list, nullptr);
  if (list) settle(list->response);
  return list;
}

// Polls with pump until the response is no longer busy or 20 seconds of monotonic time have
// passed, then records a non-fatal failure if it is still busy.
void AdminFlow::settle(const ServerResponse& response) {
  const gint64 until = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (response.isBusy && g_get_monotonic_time() < until) pump(5);
  EXPECT_FALSE(response.isBusy) << "still busy";
}

ServerResponse AdminFlow::sendSigned(Map message) {
  HttpController http;
  return runSync(http.serverRequestSigned(*wallet->account, std::move(message), *server));
}

std::string AdminFlow::defineEvent(const std::string& groupId, const std::string& name,
                                   const std::vector<std::string>& votingTitles) {
  VotingEvent event;
  event.name = name;
  event.lotCodes = true;
  event.estimatedTurnout = 25;
  // The event's id is read from the Event-Id field of the reply; if it is empty, no votings are
  // defined and an empty string is returned.
  ServerResponse defined = sendSigned(eventDefinition(groupId, event));
  EXPECT_EQ(defined.statusCode, 200) << defined.errorMessage().value_or("");
  event.eventId = defined.map().get("Event-Id").toText();
  if (event.eventId.empty()) return {};
  // Each title becomes a yes-no-rating voting with a single option; every voting gets the same
  // option id.
  for (const std::string& title : votingTitles) {
    Voting voting;
    voting.title = voting.name = title;
    voting.type = "yes-no-rating";
    VotingOption option;
    option.id = "7c0e4f2a-3b1d-4e5f-9a8b-6c7d8e9f0a1b";
    option.name = "Zustimmung für „" + title + "“";
    voting.options.push_back(option);
    ServerResponse answer = sendSigned(votingDefinition(event, voting));
    EXPECT_EQ(answer.statusCode, 200) << answer.errorMessage().value_or("");
  }
  return event.eventId;
}

std::shared_ptr<AdminEventController> AdminFlow::openEvent(const std::string& eventId) {
  // The event must already be in the list's current events, which is why callers refresh after
  // defineEvent.
  auto event = list->eventById(eventId);
  EXPECT_NE(event, nullptr) << eventId;
  if (!event) return nullptr;
  list->run(list->onEventClick(event));
  auto overview = std::dynamic_pointer_cast<AdminEventController>(window.top());
  EXPECT_NE(overview, nullptr);
  if (overview) settle(overview->response);
  return overview;
}

}  // namespace vorlix::test

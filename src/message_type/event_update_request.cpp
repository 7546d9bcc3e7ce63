/*
 * Reuses the event-definition map, then changes its type and swaps Group-Id for Event-Id, so both
 * messages carry the same Event-Data.
 */
#include "message_type/event_update_request.h"

#include "message_type/event_definition.h"
#include "objects/voting_event.h"

namespace vorlix {

Map eventUpdateRequest(const VotingEvent& event) {
  Map message = eventDefinition("", event);
  message.set("Message-Type", "event-update-request");
  message.erase("Group-Id");
  message.set("Event-Id", event.eventId);
  return message;
}

}  // namespace vorlix

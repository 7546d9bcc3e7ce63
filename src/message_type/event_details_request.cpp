/*
 * Builds the event-details request, which names the event only by its Event-Id.
 */
#include "message_type/event_details_request.h"

#include "objects/voting_event.h"

namespace vorlix {

Map eventDetailsRequest(const VotingEvent& event) {
  return Map{{"Message-Type", "event-details-request"}, {"Event-Id", event.eventId}};
}

}  // namespace vorlix

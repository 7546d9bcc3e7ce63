/*
 * Builds the multi-registration message with the event's id and the number of codes asked for.
 */
#include "message_type/multi_registration.h"

#include "objects/voting_event.h"

namespace vorlix {

Map multiRegistration(const VotingEvent& event, int64_t count) {
  return Map{{"Message-Type", "multi-registration"}, {"Event-Id", event.eventId}, {"Count", count}};
}

}  // namespace vorlix

/*
 * Builds the voting-details request with subgroups always included; a voting without an id sends
 * an empty Voting-Id.
 */
#include "message_type/voting_details_request.h"

#include "objects/voting.h"
#include "objects/voting_event.h"

namespace vorlix {

Map votingDetailsRequest(const VotingEvent& event, const Voting& voting) {
  return Map{{"Message-Type", "voting-details-request"},
             {"Event-Id", event.eventId},
             {"Voting-Id", voting.id.value_or("")},
             {"Include-Subgroups", true}};
}

}  // namespace vorlix

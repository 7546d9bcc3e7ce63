/*
 * Builds the vote-count request for a voting of an event; a voting without an id sends an empty
 * Voting-Id.
 */
#include "message_type/vote_count_request.h"

#include "objects/voting.h"
#include "objects/voting_event.h"

namespace vorlix {

Map voteCountRequest(const VotingEvent& event, const Voting& voting) {
  return Map{{"Message-Type", "vote-count-request"},
             {"Event-Id", event.eventId},
             {"Voting-Id", voting.id.value_or("")}};
}

}  // namespace vorlix

/*
 * Builds the voting-list request for an event, always asking for votings of every status.
 */
#include "message_type/voting_list_request.h"

#include "objects/voting_event.h"

namespace vorlix {

Map votingListRequest(const VotingEvent& event) {
  return Map{{"Message-Type", "voting-list-request"},
             {"Event-Id", event.eventId},
             {"Voting-Status", "all"}};
}

}  // namespace vorlix

/*
 * Builds the voting-update request the same way the voting definition is built: Voting-Id only
 * when the voting has one, and the full Voting-Data.
 */
#include "message_type/voting_update_request.h"

#include "objects/voting.h"
#include "objects/voting_event.h"

namespace vorlix {

Map votingUpdateRequest(const VotingEvent& event, const Voting& voting) {
  Map message{{"Message-Type", "voting-update-request"}, {"Event-Id", event.eventId}};
  if (voting.hasId()) message.set("Voting-Id", *voting.id);
  message.set("Voting-Data", voting.toVotingData());
  return message;
}

}  // namespace vorlix

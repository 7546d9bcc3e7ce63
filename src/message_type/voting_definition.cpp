/*
 * Builds the voting-definition message; Voting-Id is set only when the voting has one, and
 * Voting-Data comes from the voting itself.
 */
#include "message_type/voting_definition.h"

#include "objects/voting.h"
#include "objects/voting_event.h"

namespace vorlix {

Map votingDefinition(const VotingEvent& event, const Voting& voting) {
  Map message{{"Message-Type", "voting-definition"}, {"Event-Id", event.eventId}};
  if (voting.hasId()) message.set("Voting-Id", *voting.id);
  message.set("Voting-Data", voting.toVotingData());
  return message;
}

}  // namespace vorlix

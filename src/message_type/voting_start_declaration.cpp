/*
 * Builds the voting-start declaration for a voting of an event; a voting without an id sends an
 * empty Voting-Id.
 */
#include "message_type/voting_start_declaration.h"

#include "objects/voting.h"
#include "objects/voting_event.h"

namespace vorlix {

Map votingStartDeclaration(const VotingEvent& event, const Voting& voting) {
  return Map{{"Message-Type", "voting-start-declaration"},
             {"Event-Id", event.eventId},
             {"Voting-Id", voting.id.value_or("")}};
}

}  // namespace vorlix

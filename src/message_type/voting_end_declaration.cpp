/*
 * Builds the voting-end declaration for a voting of an event; a voting without an id sends an
 * empty Voting-Id.
 */
#include "message_type/voting_end_declaration.h"

#include "objects/voting.h"
#include "objects/voting_event.h"

namespace vorlix {

Map votingEndDeclaration(const VotingEvent& event, const Voting& voting) {
  return Map{{"Message-Type", "voting-end-declaration"},
             {"Event-Id", event.eventId},
             {"Voting-Id", voting.id.value_or("")}};
}

}  // namespace vorlix

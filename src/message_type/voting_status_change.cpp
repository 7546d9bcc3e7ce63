/*
 * Picks the next message for a voting by comparing its status text exactly and hands over to the
 * start, end or count builder, so the result carries the same Event-Id and Voting-Id as those
 * messages.
 */
#include "message_type/voting_status_change.h"

#include "message_type/vote_count_request.h"
#include "message_type/voting_end_declaration.h"
#include "message_type/voting_start_declaration.h"
#include "objects/voting.h"
#include "objects/voting_event.h"

namespace vorlix {

std::optional<Map> votingStatusChangeRequest(const VotingEvent& event, const Voting& voting) {
  if (voting.status == "idle") return votingStartDeclaration(event, voting);
  if (voting.status == "open") return votingEndDeclaration(event, voting);
  if (voting.status == "closed") return voteCountRequest(event, voting);
  return std::nullopt;
}

}  // namespace vorlix

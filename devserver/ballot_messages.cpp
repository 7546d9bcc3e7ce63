// Ballots.

#include "counting.h"
#include "handlers.h"

namespace vorlix::devserver {

// Accepts a ballot only from a participant registered for the named event and only while the
// voting is open. checkBallot validates Votes against the voting, and the list it returns is what
// gets stored and counted in the answer.
Answer ballot(ServerContext& ctx, const Request& request) {
  EventRow event = requireEvent(ctx, request);
  VotingRow voting = requireVoting(ctx, request, event);
  const ParticipantRow& participant = sender(request);
  if (participant.eventId != event.id) {
    throw Refusal(403, "Teilnehmer ist für diese Veranstaltung nicht angemeldet");
  }
  if (voting.status != "open") throw Refusal(409, "Abstimmung ist nicht geöffnet");
  List votes = checkBallot(voting, request.fields.get("Votes"));
  ctx.db.putBallot(voting.id, participant.id, votes);
  return ok(Map{{"Voting-Id", voting.id}, {"Votes", static_cast<int64_t>(votes.size())}});
}

}  // namespace vorlix::devserver

/*
 * Builds the ballot for a voting of an event, each vote as its own map; a voting without an id
 * sends an empty Voting-Id.
 */
#include "message_type/ballot.h"

#include "objects/voting.h"
#include "objects/voting_event.h"

namespace vorlix {

Map ballot(const VotingEvent& event, const Voting& voting) {
  List votes;
  for (const auto& vote : voting.votes) votes.emplace_back(vote.toMap());
  return Map{{"Message-Type", "ballot"},
             {"Event-Id", event.eventId},
             {"Voting-Id", voting.id.value_or("")},
             {"Votes", std::move(votes)}};
}

}  // namespace vorlix

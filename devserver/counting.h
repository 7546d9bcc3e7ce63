#pragma once
// Ballot checks by voting type and the counting of a voting's ballots into
// the "voting_result" the client reads.

#include <vector>

#include "database.h"
#include "utils/value.h"

namespace vorlix::devserver {

inline constexpr int kAbstention = -100;

// The ballot's entries as [{"id", "vote"}] when "Votes" is valid for the
// voting: known options, each at most once, values of the type's scale, and
// an entry count the type allows. Refuses with 400 otherwise.
List checkBallot(const VotingRow& voting, const Value& votes);

// {"participants", "invalid", "options": {"option:<id>": {"<vote>": count}}};
// options nobody voted for are left out.
Map countVotes(const VotingRow& voting, const std::vector<List>& ballots);

}  // namespace vorlix::devserver

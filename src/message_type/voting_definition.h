#pragma once
// The "voting-definition" of a voting; with "Voting-Id" when the voting has
// one. Written as YAML it is also the voting export file.

#include "utils/value.h"

namespace vorlix {

class Voting;
class VotingEvent;

Map votingDefinition(const VotingEvent& event, const Voting& voting);

}  // namespace vorlix

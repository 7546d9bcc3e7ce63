#pragma once
// The "voting-end-declaration" that closes an open voting.

#include "utils/value.h"

namespace vorlix {

class Voting;
class VotingEvent;

Map votingEndDeclaration(const VotingEvent& event, const Voting& voting);

}  // namespace vorlix

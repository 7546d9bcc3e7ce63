#pragma once
// The "voting-start-declaration" that opens a prepared voting.

#include "utils/value.h"

namespace vorlix {

class Voting;
class VotingEvent;

Map votingStartDeclaration(const VotingEvent& event, const Voting& voting);

}  // namespace vorlix

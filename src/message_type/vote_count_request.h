#pragma once
// The "vote-count-request" that has a closed voting counted.

#include "utils/value.h"

namespace vorlix {

class Voting;
class VotingEvent;

Map voteCountRequest(const VotingEvent& event, const Voting& voting);

}  // namespace vorlix

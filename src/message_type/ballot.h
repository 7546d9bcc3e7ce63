#pragma once
// The "ballot": the votes of the ballot in progress, one map per option.

#include "utils/value.h"

namespace vorlix {

class Voting;
class VotingEvent;

Map ballot(const VotingEvent& event, const Voting& voting);

}  // namespace vorlix

#pragma once
// The "voting-update-request" that replaces a voting's definition.

#include "utils/value.h"

namespace vorlix {

class Voting;
class VotingEvent;

Map votingUpdateRequest(const VotingEvent& event, const Voting& voting);

}  // namespace vorlix

#pragma once
// The "voting-details-request" for one voting with its options.

#include "utils/value.h"

namespace vorlix {

class Voting;
class VotingEvent;

Map votingDetailsRequest(const VotingEvent& event, const Voting& voting);

}  // namespace vorlix

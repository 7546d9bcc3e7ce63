#pragma once
// The "voting-list-request" for the votings of every status of one event.

#include "utils/value.h"

namespace vorlix {

class VotingEvent;

Map votingListRequest(const VotingEvent& event);

}  // namespace vorlix

#pragma once
// The "event-update-request" that carries only the order of the event's
// votings, as a nested map.

#include "utils/value.h"

namespace vorlix {

class VotingEvent;

Map eventUpdateRequestVotingSortOrder(const VotingEvent& event);

}  // namespace vorlix

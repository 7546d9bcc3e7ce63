#pragma once
// The "event-details-request" for one event with its votings and counters.

#include "utils/value.h"

namespace vorlix {

class VotingEvent;

Map eventDetailsRequest(const VotingEvent& event);

}  // namespace vorlix

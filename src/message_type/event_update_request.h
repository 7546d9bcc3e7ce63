#pragma once
// The "event-update-request" that replaces an event's whole definition.

#include "utils/value.h"

namespace vorlix {

class VotingEvent;

Map eventUpdateRequest(const VotingEvent& event);

}  // namespace vorlix

#pragma once
// The "lot-invalidation" of participation codes of an event.

#include <vector>

#include "objects/lot_code.h"
#include "utils/value.h"

namespace vorlix {

class VotingEvent;

Map lotInvalidation(const std::vector<LotCode>& codes, const VotingEvent& event);

}  // namespace vorlix

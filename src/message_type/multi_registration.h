#pragma once
// The "multi-registration" that has the server create participation codes.

#include <cstdint>

#include "utils/value.h"

namespace vorlix {

class VotingEvent;

Map multiRegistration(const VotingEvent& event, int64_t count);

}  // namespace vorlix

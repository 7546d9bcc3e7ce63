#pragma once
// The "event-definition" of a new event in a group.

#include <string_view>

#include "utils/value.h"

namespace vorlix {

class VotingEvent;

Map eventDefinition(std::string_view groupId, const VotingEvent& event);

}  // namespace vorlix

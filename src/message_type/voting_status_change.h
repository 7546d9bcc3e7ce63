#pragma once
// The message that moves a voting on from its status: "idle" starts it,
// "open" ends it, "closed" has it counted; none for any other status.

#include <optional>

#include "utils/value.h"

namespace vorlix {

class Voting;
class VotingEvent;

std::optional<Map> votingStatusChangeRequest(const VotingEvent& event, const Voting& voting);

}  // namespace vorlix

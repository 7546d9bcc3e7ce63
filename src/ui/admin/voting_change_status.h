#pragma once
// The question before a voting's status changes: starting, ending or
// counting it cannot be undone, so the person confirms naming the voting and
// its new status. Shared by every screen that changes a status.

#include <optional>

#include "async/task.h"
#include "objects/voting.h"
#include "ui/window.h"

namespace vorlix {

// The question for the voting's next status; none for a status that has no
// next one (a counted or unknown voting).
[[nodiscard]] std::optional<OkCancelDialog> votingStatusQuestion(const Voting& voting);

// Asks the question; true when the person answers "Ja". False without a
// question. Reads its arguments before it returns.
Task<bool> changeVotingStatusBox(Window& window, const Voting& voting);

}  // namespace vorlix

#pragma once
// The voting statuses as an enumeration; `all` only asks for votings of
// every status.

#include <optional>
#include <string>
#include <string_view>

namespace vorlix {

enum class VotingStatusEnum { idle, open, closed, finished, all };

// The value name: "idle", "open", ...
std::string votingStatusName(VotingStatusEnum status);
// "VotingStatusEnum." followed by the value name.
std::string votingStatusText(VotingStatusEnum status);
// The value of a status text as the server sends it ("open"); none for others.
std::optional<VotingStatusEnum> votingStatusFromName(std::string_view name);

}  // namespace vorlix

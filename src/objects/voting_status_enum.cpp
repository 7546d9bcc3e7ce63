/*
 * Converts the voting statuses to their value names and back. votingStatusText puts the enum's
 * type name before the value name, and votingStatusFromName compares the given text exactly
 * against the name of each value in turn.
 */
#include "objects/voting_status_enum.h"

namespace vorlix {

std::string votingStatusName(VotingStatusEnum status) {
  switch (status) {
    case VotingStatusEnum::idle:
      return "idle";
    case VotingStatusEnum::open:
      return "open";
    case VotingStatusEnum::closed:
      return "closed";
    case VotingStatusEnum::finished:
      return "finished";
    case VotingStatusEnum::all:
      return "all";
  }
  // Reached only for a value outside the five enumerators, which then gets the empty name.
  return {};
}

std::string votingStatusText(VotingStatusEnum status) {
  return "VotingStatusEnum." + votingStatusName(status);
}

std::optional<VotingStatusEnum> votingStatusFromName(std::string_view name) {
  for (auto status : {VotingStatusEnum::idle, VotingStatusEnum::open, VotingStatusEnum::closed,
                      VotingStatusEnum::finished, VotingStatusEnum::all}) {
    if (votingStatusName(status) == name) return status;
  }
  return std::nullopt;
}

}  // namespace vorlix

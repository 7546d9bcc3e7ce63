#pragma once
// Groups, events and votings in the form the client reads from answers, and
// the checks of the records an administrator sends.

#include <optional>
#include <string>

#include "database.h"
#include "request.h"
#include "utils/value.h"

namespace vorlix::devserver {

inline constexpr const char* kVotingTypes[] = {
    "yes-no-rating",     "consensus-3",       "consensus-5",
    "consensus-10",      "single-choice",     "multiple-choice-2",
    "multiple-choice-3", "multiple-choice-4", "multiple-choice-all"};
bool knownVotingType(std::string_view type);

struct EventMapOptions {
  // The id the administrator information is given for; none leaves it out.
  std::optional<std::string> adminInfoFor;
  bool includeVotingCount = false;
  bool includeOpenVotings = false;
};

Map groupMap(ServerContext& ctx, const GroupRow& group,
             const std::optional<std::string>& adminInfoFor);
Map eventMap(ServerContext& ctx, const EventRow& event, const EventMapOptions& options);
Map votingMap(const VotingRow& voting);

// Reads "Event-Data" of a definition or full update into the event (name,
// date, turnout, the three rule blocks and client data); refuses with 400.
void readEventData(const Map& data, EventRow& event);
// Reads "Voting-Data" of a definition or update into the voting; refuses with 400.
void readVotingData(const Value& data, VotingRow& voting);

// The id the answer's administrator information is for: the verified
// sender, or for unsigned requests the "From" they name (the flag it sets
// only informs the client; every administrative request is checked again).
std::optional<std::string> viewerOf(const Request& request);

}  // namespace vorlix::devserver

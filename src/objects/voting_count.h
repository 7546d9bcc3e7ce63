#pragma once
// How many votings of an event are in each status.

#include <cstdint>
#include <optional>
#include <string>

#include "utils/value.h"

namespace vorlix {

class VotingCount {
 public:
  int64_t idle = 0;
  int64_t open = 0;
  int64_t closed = 0;
  int64_t finished = 0;

  // Each count 0 when missing; throws RecordError for a count that is no integer.
  static VotingCount parse(const Value& map);
  // The same; none (logged) when the counts cannot be read.
  static std::optional<VotingCount> fromMap(const Value& map, std::string* error = nullptr);

  bool operator==(const VotingCount& other) const = default;
};

}  // namespace vorlix

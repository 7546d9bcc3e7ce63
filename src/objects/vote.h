#pragma once
// One entry of a ballot: the value given to one option. -100 is an abstention.

#include <cstdint>
#include <string>

#include "utils/value.h"

namespace vorlix {

class Vote {
 public:
  static constexpr int64_t kAbstention = -100;

  std::string id;  // the option id
  int64_t value = 0;

  // {"id": option id, "vote": value}
  [[nodiscard]] Map toMap() const { return Map{{"id", id}, {"vote", value}}; }

  bool operator==(const Vote& other) const = default;
};

}  // namespace vorlix

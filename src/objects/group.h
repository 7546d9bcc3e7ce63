#pragma once
// A group of a voting server; events belong to groups.

#include <optional>
#include <string>

#include "utils/value.h"

namespace vorlix {

class Group {
 public:
  std::string id;
  std::string name = "n.a.";
  bool administrable = false;

  // "id", "name" (default "n.a."), "administrable" (default false). Throws
  // RecordError for values of the wrong kind.
  static Group parse(const Value& map);
  // The same; none (logged) when the group cannot be read.
  static std::optional<Group> fromMap(const Value& map, std::string* error = nullptr);

  bool operator==(const Group& other) const = default;
};

}  // namespace vorlix

/*
 * Reads a server group record. parse throws RecordError on a value of the wrong kind, and fromMap
 * turns that into none.
 */
#include "objects/group.h"

#include "objects/record_reader.h"

namespace vorlix {

Group Group::parse(const Value& value) {
  const Map& map = record::asMap(value, "group");
  Group group;
  group.id = record::text(map, "id", "");
  group.name = record::text(map, "name", "n.a.");
  group.administrable = record::flag(map, "administrable");
  return group;
}

std::optional<Group> Group::fromMap(const Value& map, std::string* error) {
  return record::readOrNone([&] { return parse(map); }, "Group", error);
}

}  // namespace vorlix

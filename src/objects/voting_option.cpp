/*
 * Reads and writes one voting option as a map, and gives every new option a fresh time-based UUID
 * as its local key. parse turns a numeric id into its decimal text and requires a non-null "name".
 * fromMap wraps parse so that a read error becomes none.
 */
#include "objects/voting_option.h"

#include <uuid/uuid.h>

#include "objects/record_reader.h"

namespace vorlix {

std::string newTimeUuid() {
  uuid_t uuid;
  uuid_generate_time(uuid);
  // 36 characters of UUID text plus the terminating null.
  char text[37];
  uuid_unparse_lower(uuid, text);
  return text;
}

// Every constructed option gets its own key, parsed ones included, so parsing the same map twice
// gives two different local keys.
VotingOption::VotingOption() : localKey(newTimeUuid()) {}

VotingOption VotingOption::parse(const Value& value) {
  const Map& map = record::asMap(value, "option");
  VotingOption option;
  const Value& id = map.get("id");
  if (id.isInt()) {
    option.id = std::to_string(id.asInt());
  } else {
    option.id = record::text(map, "id", "");
  }
  if (!map.contains("name") || map.get("name").isNull()) {
    throw RecordError("\"name\": missing");
  }
  option.name = record::text(map, "name", "");
  option.clientData = ClientData::parse(map.get("client_data"));
  return option;
}

std::optional<VotingOption> VotingOption::fromMap(const Value& map, std::string* error) {
  return record::readOrNone([&] { return parse(map); }, "VotingOption", error);
}

Map VotingOption::toMap() const {
  Map map;
  map.set("id", id);
  map.set("name", record::trimmed(name));
  map.set("client_data", clientData.toYaml());
  return map;
}

}  // namespace vorlix

#pragma once
// Descriptive data that the server keeps for clients without reading it. On
// the wire it is one YAML text in the "client_data" field of an event, a
// voting or an option.

#include <optional>
#include <string>
#include <vector>

#include "utils/value.h"

namespace vorlix {

class ClientData {
 public:
  std::string shortDescription;
  std::string description;
  std::optional<std::string> image;
  std::optional<std::string> thumb;
  std::string linkName;
  std::string linkUrl;
  // Voting ids in the order the event shows its votings (events only).
  std::vector<std::string> votingSortOrder;

  // Reads the YAML text of a "client_data" field. Null and a value that is
  // already a map count as the empty text; an empty or unreadable text gives
  // all defaults. A field of the wrong kind throws RecordError.
  static ClientData parse(const Value& value);
  // The same; none (logged) when a field is of the wrong kind.
  static std::optional<ClientData> fromYaml(const Value& value, std::string* error = nullptr);

  [[nodiscard]] Map toMap() const;
  [[nodiscard]] std::string toYaml() const;

  bool operator==(const ClientData& other) const = default;
};

}  // namespace vorlix

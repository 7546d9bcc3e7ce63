#pragma once
// One option of a voting.

#include <optional>
#include <string>

#include "objects/client_data.h"
#include "utils/value.h"

namespace vorlix {

class VotingOption {
 public:
  VotingOption();

  std::string id;
  std::string name;
  ClientData clientData;
  // A fresh time-based UUID that identifies the row while options are edited.
  std::string localKey;
  bool edit = false;

  // "id" (a number becomes its text), "name" (required), "client_data".
  // Throws RecordError when the map cannot be read.
  static VotingOption parse(const Value& map);
  // The same; none (logged) when the option cannot be read.
  static std::optional<VotingOption> fromMap(const Value& map, std::string* error = nullptr);
  // "id", "name" (trimmed), "client_data" (the client data's YAML text).
  [[nodiscard]] Map toMap() const;
};

// A new RFC 4122 version-1 UUID in its 36-character text form.
std::string newTimeUuid();

}  // namespace vorlix

#pragma once
// One participation code as an event administrator keeps it.

#include <optional>
#include <string>

#include "utils/value.h"

namespace vorlix {

struct LotCode {
  static constexpr int kInvalidated = 0;  // "gelöscht"
  static constexpr int kActive = 1;       // "aktiv"
  static constexpr int kUsed = 2;         // "verwendet": deposited for a member

  std::optional<std::string> c;  // the code as the server issued it
  int s = kActive;               // status

  // {"c": code (null when none), "s": status}
  [[nodiscard]] Map toJson() const;
  // The code, or "null" when there is none (what "lot-invalidation" sends).
  [[nodiscard]] std::string toString() const;
  // "aktiv", "verwendet", "gelöscht"; "" for an unknown status.
  [[nodiscard]] std::string statusText() const;
  static std::string statusText(int status);

  // The record form in the code store: a list of two fields, 0 = c, 1 = s.
  [[nodiscard]] Value toRecord() const;
  // Nothing when the record is not such a list (a missing status reads as 1).
  static std::optional<LotCode> fromRecord(const Value& record);

  bool operator==(const LotCode& other) const = default;
};

}  // namespace vorlix

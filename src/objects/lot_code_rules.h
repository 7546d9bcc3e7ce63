#pragma once
// The rules by which an event forms participant ids (naming rules), paper
// credentials (credential rules) and participation codes (lot-code rules).
// Read from the event's "naming_rules", "credential_rules" and
// "lot_code_rules" blocks; a missing block or key gives the defaults below.

#include <optional>
#include <string>

#include "utils/value.h"

namespace vorlix {

struct NamingValues {
  std::string prefix = "p";
  int counterWidth = 4;
  int crcLength = 1;
  int groupLength = 4;
  std::string groupSeparator = "-";
  // Input mask of the entry field; its length is the id's length. Never sent.
  std::string pattern;

  // Lenient: a value of another kind gives that field's default (logged).
  static NamingValues fromMap(const Value& block);
  // Strict: nothing when a value (or the block itself) is of another kind.
  static std::optional<NamingValues> tryFromMap(const Value& block);
  // "prefix", "counter_width", "group_length", "group_separator", "crc_length".
  [[nodiscard]] Map toMap() const;

  bool operator==(const NamingValues& other) const = default;
};

struct CredentialValues {
  static constexpr const char* kDefaultCharList = "ABCDEFGHJKLMNPQRSTUVWXYZ123456789";

  // Any value is taken in its text form (a number keeps its digits).
  std::string charList = kDefaultCharList;
  int finalLength = 16;
  int crcLength = 1;
  int groupLength = 4;
  std::string groupSeparator = "-";
  std::string pattern;

  static CredentialValues fromMap(const Value& block);
  static std::optional<CredentialValues> tryFromMap(const Value& block);
  // "char_list", "final_length", "crc_length", "group_length", "group_separator".
  [[nodiscard]] Map toMap() const;

  bool operator==(const CredentialValues& other) const = default;
};

struct LotCodeValues {
  static constexpr const char* kDefaultCharList =
      "ABCDEFGHJKLMNPQRSTUVWXYabcdefghijklmnopqrstuvwxyzZ123456789";

  // Any value is taken in its text form (a number keeps its digits).
  std::string charList = kDefaultCharList;
  int finalLength = 24;
  int crcLength = 1;
  int groupLength = 4;
  std::string groupSeparator = "-";
  std::string pattern;

  static LotCodeValues fromMap(const Value& block);
  static std::optional<LotCodeValues> tryFromMap(const Value& block);
  // "char_list", "final_length", "crc_length", "group_length", "group_separator".
  [[nodiscard]] Map toMap() const;

  bool operator==(const LotCodeValues& other) const = default;
};

}  // namespace vorlix

#pragma once
// The three identifier rules of an event (participant ids, paper credentials
// and participation codes): reading and checking them, the entry pattern the
// client uses as input mask, and making identifiers with check digits that
// the client's check accepts (CRC-32 of everything before the check digits,
// separators included, in decimal; the check digits are its last digits).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "utils/value.h"

namespace vorlix::devserver {

struct CodeRules {
  std::string charList;
  int64_t finalLength = 0;  // characters without separators, check digits included
  int64_t crcLength = 1;
  int64_t groupLength = 4;
  std::string groupSeparator = "-";
};

struct NamingRules {
  std::string prefix = "p";
  int64_t counterWidth = 4;
  int64_t crcLength = 1;
  int64_t groupLength = 4;
  std::string groupSeparator = "-";
};

inline constexpr const char* kLotCodeChars =
    "ABCDEFGHJKLMNPQRSTUVWXYabcdefghijklmnopqrstuvwxyzZ123456789";
inline constexpr const char* kCredentialChars = "ABCDEFGHJKLMNPQRSTUVWXYZ123456789";

CodeRules defaultLotCodeRules();
CodeRules defaultCredentialRules();

// Reads a rules block as it arrives in an event definition; missing keys take
// the defaults. An error text when a value has the wrong kind or lies outside
// what the server supports.
std::optional<std::string> readCodeRules(const Value& block, const CodeRules& defaults,
                                         CodeRules& out);
std::optional<std::string> readNamingRules(const Value& block, NamingRules& out);

// The stored and answered forms; the answer adds "pattern".
Map toMap(const CodeRules& rules);
Map toMap(const NamingRules& rules);
Map toAnswerMap(const CodeRules& rules);
Map toAnswerMap(const NamingRules& rules);
CodeRules codeRulesFromStored(const Map& stored, const CodeRules& defaults);
NamingRules namingRulesFromStored(const Map& stored);

// "#" for any character, "0" for a digit, separators and prefix as they are.
std::string pattern(const CodeRules& rules);
std::string pattern(const NamingRules& rules);

// A fresh random identifier by the rules.
std::string makeCode(const CodeRules& rules);
// The participant id with the given counter; empty when the counter does not
// fit the counter width.
std::string makeParticipantId(const NamingRules& rules, int64_t counter);

uint32_t crc32Of(std::string_view text);

}  // namespace vorlix::devserver

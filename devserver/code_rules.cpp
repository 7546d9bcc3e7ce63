/*
 * Reads, checks, describes and produces two kinds of generated text: random codes drawn from a
 * character list, and participant ids made of a letter prefix and a zero-padded counter. Both can
 * be split into groups by a separator and end in decimal check digits taken from a CRC-32.
 * readCodeRules and readNamingRules fill missing keys from defaults and check kinds and ranges.
 * They write out only when every check passes and otherwise return the name of the failing
 * setting. pattern shows the shape with # for random places and 0 for digits. The makers group the
 * text with placeholder check digits first, then compute the CRC over everything before them,
 * separators included.
 */
#include "code_rules.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

#include "utils/crypt/my_aes_crypt.h"

namespace vorlix::devserver {

namespace {

// Allowed one-character separators; an empty separator is also valid and means no grouping.
constexpr std::string_view kSeparators = "-_./ ";

// Inserts the separator before every groupLength-th character. For example, "ABCDEFGHIJ" with 4
// and "-" gives "ABCD-EFGH-IJ". A length of 0 or an empty separator returns the text unchanged.
std::string group(std::string_view text, int64_t groupLength, std::string_view separator) {
  if (groupLength <= 0 || separator.empty()) return std::string(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && i % static_cast<size_t>(groupLength) == 0) out.append(separator);
    out.push_back(text[i]);
  }
  return out;
}

// The check digits must not be split by a separator: the last group has to
// hold them all.
bool checkDigitsInLastGroup(int64_t length, int64_t crcLength, int64_t groupLength,
                            const std::string& separator) {
  if (groupLength <= 0 || separator.empty() || crcLength == 0) return true;
  // Size of the last group. For example, length 10 in groups of 4 leaves 2, so up to 2 check
  // digits fit; length 24 leaves a full group of 4.
  int64_t last = length % groupLength == 0 ? groupLength : length % groupLength;
  return last >= crcLength;
}

// Appends the check digits to the text before them; false when the CRC's
// decimal form is shorter than the check digits.
bool appendCheckDigits(std::string& text, int64_t crcLength) {
  if (crcLength == 0) return true;
  // The CRC covers the whole text so far, prefix and separators included, and its last crcLength
  // decimal digits are appended. For example, 3456789012 with crcLength 4 appends "9012". A CRC
  // below 10^(crcLength-1), such as 57 for 4 digits, is too short.
  std::string decimal = std::to_string(crc32Of(text));
  if (decimal.size() < static_cast<size_t>(crcLength)) return false;
  text += decimal.substr(decimal.size() - static_cast<size_t>(crcLength));
  return true;
}

// A missing key yields the fallback and an int yields its value; any other kind yields nullopt,
// which the callers report as a value of the wrong kind.
std::optional<int64_t> readInt(const Map& block, std::string_view key, int64_t fallback) {
  const Value& v = block.get(key);
  if (v.isNull()) return fallback;
  if (v.isInt()) return v.asInt();
  return std::nullopt;
}

std::optional<std::string> readText(const Map& block, std::string_view key, std::string fallback) {
  const Value& v = block.get(key);
  if (v.isNull()) return fallback;
  if (v.isString()) return v.asString();
  return std::nullopt;
}

bool validSeparator(const std::string& separator) {
  return separator.size() <= 1 &&
         (separator.empty() || kSeparators.find(separator[0]) != std::string_view::npos);
}

}  // namespace

uint32_t crc32Of(std::string_view text) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

// Defaults: 24 characters, one check digit, groups of 4 joined by "-".
CodeRules defaultLotCodeRules() { return {kLotCodeChars, 24, 1, 4, "-"}; }
CodeRules defaultCredentialRules() { return {kCredentialChars, 16, 1, 4, "-"}; }

// A missing block means all defaults, and a non-map value is refused. The result is nullopt on
// success or the name of the failing setting, and out is untouched on failure. Accepted ranges:
// 2–128 alphanumeric characters, final_length 4–64, crc_length 0–4 and below final_length,
// group_length 0 up to final_length.
std::optional<std::string> readCodeRules(const Value& blockValue, const CodeRules& defaults,
                                         CodeRules& out) {
  Map block;
  if (const Map* m = blockValue.map())
    block = *m;
  else if (!blockValue.isNull())
    return "kein Block";
  CodeRules rules;
  // A character list made of digits is still a text (the writer quotes it).
  auto charList = readText(block, "char_list", defaults.charList);
  if (!charList) return "char_list muss ein Text sein";
  rules.charList = *charList;
  auto finalLength = readInt(block, "final_length", defaults.finalLength);
  auto crcLength = readInt(block, "crc_length", defaults.crcLength);
  auto groupLength = readInt(block, "group_length", defaults.groupLength);
  auto separator = readText(block, "group_separator", defaults.groupSeparator);
  if (!finalLength || !crcLength || !groupLength || !separator) return "Wert von falscher Art";
  rules.finalLength = *finalLength;
  rules.crcLength = *crcLength;
  rules.groupLength = *groupLength;
  rules.groupSeparator = *separator;

  if (rules.charList.size() < 2 || rules.charList.size() > 128) return "char_list";
  for (char c : rules.charList) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return "char_list";
  }
  if (rules.finalLength < 4 || rules.finalLength > 64) return "final_length";
  if (rules.crcLength < 0 || rules.crcLength > 4 || rules.crcLength >= rules.finalLength) {
    return "crc_length";
  }
  if (rules.groupLength < 0 || rules.groupLength > rules.finalLength) return "group_length";
  if (!validSeparator(rules.groupSeparator)) return "group_separator";
  if (!checkDigitsInLastGroup(rules.finalLength, rules.crcLength, rules.groupLength,
                              rules.groupSeparator)) {
    return "crc_length";
  }
  out = rules;
  return std::nullopt;
}

// Defaults come from NamingRules' own initial values. Accepted: a prefix of up to 8 letters,
// counter_width 1–9, crc_length 0–4 and group_length 0–16. The last-group check covers counter
// plus check digits, because grouping applies only to the digits after the prefix.
std::optional<std::string> readNamingRules(const Value& blockValue, NamingRules& out) {
  Map block;
  if (const Map* m = blockValue.map())
    block = *m;
  else if (!blockValue.isNull())
    return "kein Block";
  NamingRules defaults;
  NamingRules rules;
  auto prefix = readText(block, "prefix", defaults.prefix);
  auto counterWidth = readInt(block, "counter_width", defaults.counterWidth);
  auto crcLength = readInt(block, "crc_length", defaults.crcLength);
  auto groupLength = readInt(block, "group_length", defaults.groupLength);
  auto separator = readText(block, "group_separator", defaults.groupSeparator);
  if (!prefix || !counterWidth || !crcLength || !groupLength || !separator) {
    return "Wert von falscher Art";
  }
  rules = {*prefix, *counterWidth, *crcLength, *groupLength, *separator};
  if (rules.prefix.size() > 8) return "prefix";
  for (char c : rules.prefix) {
    // "#" and "0" would read as mask places; the prefix must stay literal.
    if (!std::isalpha(static_cast<unsigned char>(c))) return "prefix";
  }
  if (rules.counterWidth < 1 || rules.counterWidth > 9) return "counter_width";
  if (rules.crcLength < 0 || rules.crcLength > 4) return "crc_length";
  if (rules.groupLength < 0 || rules.groupLength > 16) return "group_length";
  if (!validSeparator(rules.groupSeparator)) return "group_separator";
  if (!checkDigitsInLastGroup(rules.counterWidth + rules.crcLength, rules.crcLength,
                              rules.groupLength, rules.groupSeparator)) {
    return "crc_length";
  }
  out = rules;
  return std::nullopt;
}

Map toMap(const CodeRules& r) {
  return Map{{"char_list", r.charList},
             {"final_length", r.finalLength},
             {"crc_length", r.crcLength},
             {"group_length", r.groupLength},
             {"group_separator", r.groupSeparator}};
}

Map toMap(const NamingRules& r) {
  return Map{{"prefix", r.prefix},
             {"counter_width", r.counterWidth},
             {"crc_length", r.crcLength},
             {"group_length", r.groupLength},
             {"group_separator", r.groupSeparator}};
}

Map toAnswerMap(const CodeRules& rules) {
  Map map = toMap(rules);
  map.set("pattern", pattern(rules));
  return map;
}

Map toAnswerMap(const NamingRules& rules) {
  Map map = toMap(rules);
  map.set("pattern", pattern(rules));
  return map;
}

CodeRules codeRulesFromStored(const Map& stored, const CodeRules& defaults) {
  CodeRules rules = defaults;
  // Any failed check returns the defaults as a whole, never a mix of stored and default values.
  if (readCodeRules(Value(stored), defaults, rules)) return defaults;
  return rules;
}

NamingRules namingRulesFromStored(const Map& stored) {
  NamingRules rules;
  if (readNamingRules(Value(stored), rules)) return NamingRules{};
  return rules;
}

std::string pattern(const CodeRules& r) {
  // With the defaults, 23 '#' and one '0' grouped by 4 give "####-####-####-####-####-###0".
  std::string places(static_cast<size_t>(r.finalLength - r.crcLength), '#');
  places.append(static_cast<size_t>(r.crcLength), '0');
  return group(places, r.groupLength, r.groupSeparator);
}

std::string pattern(const NamingRules& r) {
  // For example, prefix "p", width 4, crc 2 and groups of 3 give "p000-000".
  std::string digits(static_cast<size_t>(r.counterWidth + r.crcLength), '0');
  return r.prefix + group(digits, r.groupLength, r.groupSeparator);
}

std::string makeCode(const CodeRules& r) {
  const std::string& chars = r.charList;
  // Rejection sampling keeps every character equally likely.
  const unsigned limit = 256 - 256 % static_cast<unsigned>(chars.size());
  const size_t bodyLength = static_cast<size_t>(r.finalLength - r.crcLength);
  for (;;) {
    std::string body;
    // Discarded bytes can leave the body short, so further rounds of random bytes are drawn until
    // it is full.
    while (body.size() < bodyLength) {
      for (uint8_t byte : randomBytes(bodyLength)) {
        if (byte < limit && body.size() < bodyLength) body.push_back(chars[byte % chars.size()]);
      }
    }
    // Grouping with zero placeholders puts the separators where they fall in the finished code.
    // Since the check digits sit wholly in the last group, stripping crcLength characters removes
    // exactly the placeholders.
    std::string grouped = group(body + std::string(static_cast<size_t>(r.crcLength), '0'),
                                r.groupLength, r.groupSeparator);
    std::string text = grouped.substr(0, grouped.size() - static_cast<size_t>(r.crcLength));
    // Fails only when the CRC's decimal form is too short; a new body is then drawn.
    if (appendCheckDigits(text, r.crcLength)) return text;
  }
}

std::string makeParticipantId(const NamingRules& r, int64_t counter) {
  std::string digits = std::to_string(counter);
  // Returns an empty string for a negative counter or one wider than counterWidth, such as 10000
  // with width 4. There is no retry, since the text is fixed by the counter.
  if (counter < 0 || digits.size() > static_cast<size_t>(r.counterWidth)) return {};
  // Zero-pads to the width; for example, 42 with width 4 becomes "0042".
  digits.insert(0, static_cast<size_t>(r.counterWidth) - digits.size(), '0');
  std::string grouped =
      r.prefix + group(digits + std::string(static_cast<size_t>(r.crcLength), '0'), r.groupLength,
                       r.groupSeparator);
  std::string text = grouped.substr(0, grouped.size() - static_cast<size_t>(r.crcLength));
  if (!appendCheckDigits(text, r.crcLength)) return {};
  return text;
}

}  // namespace vorlix::devserver

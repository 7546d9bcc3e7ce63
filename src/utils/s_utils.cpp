/*
 * Reads typed values out of message maps and formats dates and numbers. Every map reader starts
 * with lookup, which gives nothing for a missing key, a null value or a non-map and trims texts;
 * readTyped then checks the kind, and the lenient and checked wrappers differ only in logging the
 * error and falling back to the default versus returning nothing. The trimming helpers recognise
 * white space by its UTF-8 bytes, going forward from the front and, from the back, trying lengths
 * 1 to 3. Date formats read local fields from toLocal; numbers go through one shared ICU
 * formatter.
 */
#include "utils/s_utils.h"

#include <glib.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>

#include "utils/log.h"

namespace vorlix {
namespace {

constexpr std::string_view kTag = "SUtils";

const char* kindName(const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
      return "null";
    case Value::Type::String:
      return "text";
    case Value::Type::Int:
      return "integer";
    case Value::Type::Double:
      return "double";
    case Value::Type::Bool:
      return "bool";
    case Value::Type::List:
      return "list";
    case Value::Type::Map:
      return "map";
  }
  return "unknown";
}

// Example: key "age" holding a text gives "\"age\" is a text, expected integer".
std::string kindError(std::string_view key, const Value& value, const char* expected) {
  return std::string("\"") + std::string(key) + "\" is a " + kindName(value) + ", expected " +
         expected;
}

// Length of the white-space character at the start of text, or 0. Covers the
// ASCII spaces and the Unicode space separators, line and paragraph
// separators, NEL and the byte-order mark.
size_t spaceLength(std::string_view text, size_t at) {
  // Positions past the end read as 0, which matches no pattern, so a sequence cut off at the end
  // gives 0 instead of reading out of range.
  const auto byte = [&](size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
  };
  const unsigned b0 = byte(at);
  if (b0 == ' ' || (b0 >= 0x09 && b0 <= 0x0D)) return 1;
  // 0xC2 0x85 is NEL (U+0085) and 0xC2 0xA0 is the no-break space (U+00A0).
  if (b0 == 0xC2 && (byte(at + 1) == 0x85 || byte(at + 1) == 0xA0)) return 2;
  if (b0 == 0xE1 && byte(at + 1) == 0x9A && byte(at + 2) == 0x80) return 3;  // U+1680
  if (b0 == 0xE2) {
    const unsigned b1 = byte(at + 1);
    const unsigned b2 = byte(at + 2);
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
      return 3;  // U+2000..U+200A, U+2028, U+2029, U+202F
    }
    if (b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
  }
  if (b0 == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) return 3;  // U+3000
  if (b0 == 0xEF && byte(at + 1) == 0xBB && byte(at + 2) == 0xBF) return 3;  // U+FEFF
  return 0;
}

// Length of the white-space character that ends at position end, or 0.
size_t spaceLengthBefore(std::string_view text, size_t end) {
  // A length counts only when the character starting there is exactly that long, so a trailing
  // byte of a longer sequence is never taken alone. For a text ending in U+3000 (E3 80 80),
  // lengths 1 and 2 start at 0x80 and give 0; length 3 matches. The bound length <= end keeps end
  // - length from wrapping.
  for (size_t length = 1; length <= 3 && length <= end; ++length) {
    if (spaceLength(text, end - length) == length) return length;
  }
  return 0;
}

// The value under key with texts trimmed; nullptr for missing/null/not a map.
// Logs the warning for a non-map.
std::optional<Value> lookup(MapRef map, std::string_view key) {
  // For a Map argument this is never null; for a Value argument it is null when the value holds no
  // map.
  const Map* m = map.map();
  if (!m) {
    const Value* value = map.value();
    // A null value logs as "null", the same as when no value was given.
    if (value && !value->isNull()) {
      Log::w(kTag, "mapValue; not a map: " + value->toText());
    } else {
      Log::w(kTag, "mapValue; not a map: null");
    }
    return std::nullopt;
  }
  const Value* found = m->find(key);
  if (!found || found->isNull()) return std::nullopt;
  // Only texts are trimmed; a text of nothing but white space becomes empty and is returned, not
  // replaced by the default.
  if (const std::string* text = found->string()) return Value(SUtils::trim(*text));
  return *found;
}

// Typed reading shared by mapValue and mapValueChecked: the default for
// missing/null, the value for the right kind, nothing (with the reason in
// error) for another kind.
template <class T>
std::optional<T> readTyped(MapRef map, std::string_view key, const T& defaultValue,
                           std::string& error) {
  const std::optional<Value> found = lookup(map, key);
  // Missing, null and non-map all give the default here, so neither wrapper ever treats them as
  // errors.
  if (!found) return defaultValue;
  const Value& v = *found;
  if constexpr (std::is_same_v<T, std::string>) {
    if (v.isString()) return v.asString();
    error = kindError(key, v, "text");
  } else if constexpr (std::is_same_v<T, bool>) {
    if (v.isBool()) return v.asBool();
    error = kindError(key, v, "bool");
  } else if constexpr (std::is_same_v<T, double>) {
    if (v.isDouble()) return v.asDouble();
    if (v.isInt()) return static_cast<double>(v.asInt());
    error = kindError(key, v, "double");
  } else if constexpr (std::is_same_v<T, int>) {
    if (v.isInt()) {
      const int64_t number = v.asInt();
      // An integer outside int is an error, not clamped: 3000000000 gives the out-of-range reason
      // and no value.
      if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
        return static_cast<int>(number);
      }
      error = "\"" + std::string(key) + "\" is out of range: " + std::to_string(number);
    } else {
      error = kindError(key, v, "integer");
    }
  } else {
    // int64_t is the only other type allowed; any other T fails to compile.
    static_assert(std::is_same_v<T, int64_t>);
    if (v.isInt()) return v.asInt();
    error = kindError(key, v, "integer");
  }
  // Reached only after a branch above has set error.
  return std::nullopt;
}

template <class T>
T readLenient(MapRef map, std::string_view key, const T& defaultValue) {
  std::string error;
  std::optional<T> result = readTyped(map, key, defaultValue, error);
  if (result) return *result;
  // The lenient form logs the reason and falls back to the caller's default.
  Log::e(kTag, "mapValue; error: " + error);
  return defaultValue;
}

template <class T>
std::optional<T> readChecked(MapRef map, std::string_view key, const T& defaultValue) {
  std::string error;
  // The reason is filled in but dropped, so checked reads log nothing themselves.
  return readTyped(map, key, defaultValue, error);
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each "%XX" becomes one byte and every other byte is copied as it is, so "+" stays "+".
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Fewer than two characters after the "%" fails the whole text: in "a%4" the "%" is at 1 and 1
    // + 2 is not below the size 3.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // The decoded bytes must form valid UTF-8: "%C3%A9" passes, a lone "%E9" fails.
  if (!g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) return std::nullopt;
  return out;
}

std::string twoDigits(int number) {
  char buffer[12];
  // Pads to at least two digits; a larger number keeps all its digits.
  std::snprintf(buffer, sizeof buffer, "%02d", number);
  return buffer;
}

std::string fourDigits(int number) {
  char buffer[12];
  // Pads to at least four digits, as years are written.
  std::snprintf(buffer, sizeof buffer, "%04d", number);
  return buffer;
}

}  // namespace

Value SUtils::mapValue(MapRef map, std::string_view key, const Value& defaultValue) {
  std::optional<Value> found = lookup(map, key);
  return found ? std::move(*found) : defaultValue;
}

// A null pointer as default stands for a null Value.
Value SUtils::mapValue(MapRef map, std::string_view key, std::nullptr_t) {
  return mapValue(map, key, Value());
}

std::string SUtils::mapValue(MapRef map, std::string_view key, const std::string& defaultValue) {
  return readLenient(map, key, defaultValue);
}

std::string SUtils::mapValue(MapRef map, std::string_view key, const char* defaultValue) {
  // A null pointer counts as the empty default.
  return readLenient(map, key, std::string(defaultValue ? defaultValue : ""));
}

int SUtils::mapValue(MapRef map, std::string_view key, int defaultValue) {
  return readLenient(map, key, defaultValue);
}

int64_t SUtils::mapValue(MapRef map, std::string_view key, int64_t defaultValue) {
  return readLenient(map, key, defaultValue);
}

double SUtils::mapValue(MapRef map, std::string_view key, double defaultValue) {
  return readLenient(map, key, defaultValue);
}

bool SUtils::mapValue(MapRef map, std::string_view key, bool defaultValue) {
  return readLenient(map, key, defaultValue);
}

std::optional<std::string> SUtils::mapValueChecked(MapRef map, std::string_view key,
                                                   const std::string& defaultValue) {
  return readChecked(map, key, defaultValue);
}

std::optional<std::string> SUtils::mapValueChecked(MapRef map, std::string_view key,
                                                   const char* defaultValue) {
  return readChecked(map, key, std::string(defaultValue ? defaultValue : ""));
}

std::optional<int> SUtils::mapValueChecked(MapRef map, std::string_view key, int defaultValue) {
  return readChecked(map, key, defaultValue);
}

std::optional<int64_t> SUtils::mapValueChecked(MapRef map, std::string_view key,
                                               int64_t defaultValue) {
  return readChecked(map, key, defaultValue);
}

std::optional<double> SUtils::mapValueChecked(MapRef map, std::string_view key,
                                              double defaultValue) {
  return readChecked(map, key, defaultValue);
}

std::optional<bool> SUtils::mapValueChecked(MapRef map, std::string_view key, bool defaultValue) {
  return readChecked(map, key, defaultValue);
}

bool SUtils::mapValueBool(MapRef map, std::string_view key) {
  const std::optional<Value> found = lookup(map, key);
  if (!found) return false;
  if (found->isBool()) return found->asBool();
  // Any other integer, such as 2 or -1, reads false, as does a text like "true"; no error is
  // logged for a wrong kind.
  if (found->isInt()) return found->asInt() == 1;
  return false;
}

std::string SUtils::mapValueUrlDecoded(MapRef map, std::string_view key,
                                       const std::string& defaultValue) {
  const std::optional<Value> found = lookup(map, key);
  if (!found) return defaultValue;
  // The value is read through toText, so a value that is not a text is decoded from its text form.
  const std::string text = found->toText();
  std::optional<std::string> decoded = percentDecode(text);
  if (!decoded) {
    Log::e(kTag, "mapValue; error: \"" + std::string(key) + "\" has a broken percent-encoding");
    return defaultValue;
  }
  return std::move(*decoded);
}

std::optional<DateTime> SUtils::mapParseDateTime(MapRef map, std::string_view key) {
  const std::optional<Value> found = lookup(map, key);
  if (!found) return std::nullopt;
  const std::string text = found->toText();
  std::optional<DateTime> parsed = parseIso8601(text);
  // Unlike the other readers, a value that is present but unreadable throws instead of falling
  // back.
  if (!parsed) throw FormatError("Invalid date format: " + text);
  return parsed;
}

std::string SUtils::formatDate(std::optional<DateTime> date) {
  if (!date) return "";
  const LocalDateTime t = toLocal(*date);
  // Example: 5 March 2024 gives "05.03.2024".
  return twoDigits(t.day) + "." + twoDigits(t.month) + "." + fourDigits(t.year);
}

std::string SUtils::formatDateTimeShort(std::optional<DateTime> date) {
  if (!date) return "";
  const LocalDateTime t = toLocal(*date);
  // The double modulo keeps the two year digits non-negative: 2024 gives 24, and year -1 gives (-1
  // + 100) % 100 = 99.
  return twoDigits(t.day) + "." + twoDigits(t.month) + "." +
         twoDigits(((t.year % 100) + 100) % 100) + " " + twoDigits(t.hour) + ":" +
         twoDigits(t.minute);
}

std::string SUtils::dateToYaml(std::optional<DateTime> date) {
  if (!date) return "";
  const LocalDateTime t = toLocal(*date);
  return fourDigits(t.year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day);
}

std::string SUtils::dateTimeToServer(std::optional<DateTime> date) {
  // The literal "null" goes to the server, unlike the empty text of the other formats.
  if (!date) return "null";
  const LocalDateTime t = toLocal(*date);
  return fourDigits(t.year) + "-" + twoDigits(t.month) + "-" + twoDigits(t.day) + " " +
         twoDigits(t.hour) + ":" + twoDigits(t.minute);
}

std::string SUtils::formatDouble(double number) {
  // One formatter for the run; everything runs on the main thread.
  static std::unique_ptr<icu::DecimalFormat> format = [] {
    UErrorCode status = U_ZERO_ERROR;
    // The DecimalFormat takes ownership of the symbols passed by pointer.
    auto* symbols = new icu::DecimalFormatSymbols(icu::Locale("de", "DE"), status);
    auto result =
        std::make_unique<icu::DecimalFormat>(icu::UnicodeString("##0.0#"), symbols, status);
    // Commercial rounding, as German readers expect: 0.125 -> "0,13".
    result->setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
    if (U_FAILURE(status)) Log::e(kTag, std::string("formatDouble; ICU: ") + u_errorName(status));
    return result;
  }();
  icu::UnicodeString formatted;
  format->format(number, formatted);
  std::string out;
  formatted.toUTF8String(out);
  return out;
}

bool SUtils::isInt(std::string_view text) {
  // The trim removes Unicode spaces as well as ASCII ones before the digits are checked.
  const std::string trimmed = trim(text);
  if (trimmed.empty()) return false;
  std::string_view digits = trimmed;
  // from_chars takes a leading "-" but not "+".
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    // A sign after "+" is refused: "+-5" here, "++5" by from_chars below; a lone "+" leaves
    // nothing and is refused too.
    if (digits.empty() || digits.front() == '-') return false;
  }
  int64_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // Overflow and trailing characters both fail: "12a" and "99999999999999999999" give false.
  return error == std::errc() && end == digits.data() + digits.size();
}

std::string SUtils::trimAscii(std::string_view text) {
  constexpr std::string_view space = " \t\n\r\f\v";
  const auto first = text.find_first_not_of(space);
  // Empty or all-space text gives the empty string.
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

std::string SUtils::trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  // The front is stripped first; the back loop then stops at begin, so an all-space text gives the
  // empty string without the ends crossing.
  while (begin < end) {
    const size_t length = spaceLength(text, begin);
    if (length == 0) break;
    begin += length;
  }
  while (end > begin) {
    const size_t length = spaceLengthBefore(text, end);
    if (length == 0) break;
    end -= length;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace vorlix

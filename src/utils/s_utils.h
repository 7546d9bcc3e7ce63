#pragma once
// Lenient reading of values out of message maps (server answers, stored
// texts) and the date and number formats shared by every screen.
//
// Map reading never fails: a missing key or a null value gives the default,
// texts are trimmed, and a value that is not a map where a map is expected
// gives the default with a warning. The typed overloads also give the default
// (after an error line) when the value is of another kind; record parsers
// that must fail on a wrong kind use mapValueChecked instead.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "utils/date_time.h"
#include "utils/value.h"

namespace vorlix {

// A map argument: either a Value (which may turn out not to be a map) or a Map.
class MapRef {
 public:
  MapRef(const Value& value) : _value(&value) {}
  MapRef(const Map& map) : _map(&map) {}
  // The map, or null when the value is not a map.
  [[nodiscard]] const Map* map() const { return _map ? _map : _value->map(); }
  // The value that was given when it is not a map (for the warning).
  [[nodiscard]] const Value* value() const { return _value; }

 private:
  const Value* _value = nullptr;
  const Map* _map = nullptr;
};

class SUtils {
 public:
  // The value under key, texts trimmed; the default when map is not a map
  // (warning), when the key is missing or when the value is null.
  static Value mapValue(MapRef map, std::string_view key, const Value& defaultValue);
  static Value mapValue(MapRef map, std::string_view key, std::nullptr_t);

  // Typed forms: a value of another kind gives the default after an error
  // line. An integer is accepted where a double is expected.
  static std::string mapValue(MapRef map, std::string_view key, const std::string& defaultValue);
  static std::string mapValue(MapRef map, std::string_view key, const char* defaultValue);
  static int mapValue(MapRef map, std::string_view key, int defaultValue);
  static int64_t mapValue(MapRef map, std::string_view key, int64_t defaultValue);
  static double mapValue(MapRef map, std::string_view key, double defaultValue);
  static bool mapValue(MapRef map, std::string_view key, bool defaultValue);

  // Like the typed forms, but a value of another kind gives nothing (no log
  // line), so that the caller can fail the whole record. Missing, null and
  // not-a-map still give the default.
  static std::optional<std::string> mapValueChecked(MapRef map, std::string_view key,
                                                    const std::string& defaultValue);
  static std::optional<std::string> mapValueChecked(MapRef map, std::string_view key,
                                                    const char* defaultValue);
  static std::optional<int> mapValueChecked(MapRef map, std::string_view key, int defaultValue);
  static std::optional<int64_t> mapValueChecked(MapRef map, std::string_view key,
                                                int64_t defaultValue);
  static std::optional<double> mapValueChecked(MapRef map, std::string_view key,
                                               double defaultValue);
  static std::optional<bool> mapValueChecked(MapRef map, std::string_view key, bool defaultValue);

  // true for the boolean true and the integer 1; false for everything else.
  static bool mapValueBool(MapRef map, std::string_view key);

  // The text under key with percent-encoding decoded ("+" stays "+"); the
  // default when the key is missing or null, and (after an error line) when
  // the encoding is broken.
  static std::string mapValueUrlDecoded(MapRef map, std::string_view key,
                                        const std::string& defaultValue);

  // Nothing when the key is missing or null; an integer is read in its
  // decimal text form. Throws FormatError when the text is not an ISO 8601
  // date or date-time (see parseIso8601).
  static std::optional<DateTime> mapParseDateTime(MapRef map, std::string_view key);

  // Date formats in local time; the empty text for no date.
  static std::string formatDate(std::optional<DateTime> date);           // "dd.MM.yyyy"
  static std::string formatDateTimeShort(std::optional<DateTime> date);  // "dd.MM.yy HH:mm"
  static std::string dateToYaml(std::optional<DateTime> date);           // "yyyy-MM-dd"
  // "yyyy-MM-dd HH:mm", or the text "null" for no date.
  static std::string dateTimeToServer(std::optional<DateTime> date);

  // German number form with one or two decimals: 3 -> "3,0", 1.25 -> "1,25".
  static std::string formatDouble(double number);

  // true when the text is not blank and reads as a (64-bit) integer;
  // surrounding white space and a leading sign are allowed.
  static bool isInt(std::string_view text);

  // The text without surrounding white space (ASCII and Unicode spaces).
  static std::string trim(std::string_view text);
  // The text without surrounding ASCII white space (space, \t, \n, \r, \f,
  // \v) only.
  static std::string trimAscii(std::string_view text);
};

}  // namespace vorlix

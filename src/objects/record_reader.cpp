/*
 * Implements the lenient readers: each one reads a single key of a map, gives the default for a
 * missing or null value, and throws a RecordError when the value is of another kind. The error
 * text names the key, the expected kind and the kind found, using the words that kindName gives.
 * markUnreadable and logReadError are the two ways a caught error reaches callers: a response
 * turned into status 500 and an error log line.
 */
#include "objects/record_reader.h"

#include <exception>

#include "utils/log.h"
#include "utils/s_utils.h"

namespace vorlix::record {
namespace {

// The word used in error messages for a value's kind; "value" covers a type outside the switch.
const char* kindName(const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
      return "null";
    case Value::Type::String:
      return "text";
    case Value::Type::Int:
      return "integer";
    case Value::Type::Double:
      return "decimal";
    case Value::Type::Bool:
      return "boolean";
    case Value::Type::List:
      return "list";
    case Value::Type::Map:
      return "map";
  }
  return "value";
}

// For example, key "lk" holding a text gives "\"lk\": expected integer, got text".
[[noreturn]] void wrongKind(std::string_view key, const char* expected, const Value& value) {
  throw RecordError("\"" + std::string(key) + "\": expected " + expected + ", got " +
                    kindName(value));
}

}  // namespace

std::string trimmed(std::string_view text) { return SUtils::trim(text); }

void markUnreadable(ServerResponse& response, const std::string& error) {
  response.setErrorMessage("Wrong Server Response!\n Details:\n " + error);
  response.statusCode = 500;
}

void logReadError(std::string_view tag, std::string_view error) {
  Log::e(tag, "fromMap; error: " + std::string(error));
}

const Map& asMap(const Value& value, std::string_view what) {
  if (const Map* map = value.map()) return *map;
  // wrongKind never returns, so nothing follows it.
  wrongKind(what, "map", value);
}

std::optional<std::string> optionalText(const Map& map, std::string_view key) {
  const Value& value = map.get(key);
  if (value.isNull()) return std::nullopt;
  if (!value.isString()) wrongKind(key, "text", value);
  return SUtils::mapValueChecked(map, key, "");
}

std::string text(const Map& map, std::string_view key, std::string_view fallback) {
  // mapValueChecked yields none when the value under key is of another kind; the error then names
  // the kind that was actually found.
  auto value = SUtils::mapValueChecked(map, key, std::string(fallback));
  if (!value) wrongKind(key, "text", map.get(key));
  return std::move(*value);
}

int64_t integer(const Map& map, std::string_view key, int64_t fallback) {
  auto value = SUtils::mapValueChecked(map, key, fallback);
  if (!value) wrongKind(key, "integer", map.get(key));
  return *value;
}

bool flag(const Map& map, std::string_view key) { return SUtils::mapValueBool(map, key); }

std::optional<DateTime> dateTime(const Map& map, std::string_view key) {
  const Value& value = map.get(key);
  // Only null, text or an integer reaches the parser. Any exception it throws becomes a
  // RecordError naming the key, so readOrNone catches it like any other read failure.
  if (!value.isNull() && !value.isString() && !value.isInt()) wrongKind(key, "date", value);
  try {
    return SUtils::mapParseDateTime(map, key);
  } catch (const std::exception& e) {
    throw RecordError("\"" + std::string(key) + "\": " + e.what());
  }
}

const Map& nestedMap(const Map& map, std::string_view key) {
  // Static, so the reference returned for a missing or null key stays valid after the call.
  static const Map empty;
  const Value& value = map.get(key);
  if (value.isNull()) return empty;
  return asMap(value, key);
}

// A value of any other kind also gives nullptr here rather than an error.
const List* listOrNull(const Map& map, std::string_view key) { return map.get(key).list(); }

}  // namespace vorlix::record

#pragma once
// Reading records out of server answers. Values are taken leniently (a
// missing key or null gives the default, texts are trimmed, a flag also
// accepts the integer 1), but a value of another kind than the record
// expects fails the whole record with a RecordError, which each public
// fromMap turns into a result for its caller.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include "exchange/server_response.h"
#include "utils/date_time.h"
#include "utils/value.h"

namespace vorlix {

class RecordError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace record {

// The value as a map; throws RecordError naming `what` for any other kind.
const Map& asMap(const Value& value, std::string_view what);

// Text under key, trimmed; fallback when missing or null.
std::string text(const Map& map, std::string_view key, std::string_view fallback);
// Text under key, trimmed; none when missing or null.
std::optional<std::string> optionalText(const Map& map, std::string_view key);
// Integer under key; fallback when missing or null.
int64_t integer(const Map& map, std::string_view key, int64_t fallback);
// true for true and for the integer 1; false for everything else.
bool flag(const Map& map, std::string_view key);
// Date or date-time text (or an integer in its decimal form); none when
// missing or null; an unreadable text fails.
std::optional<DateTime> dateTime(const Map& map, std::string_view key);
// Nested map under key; the empty map when missing or null.
const Map& nestedMap(const Map& map, std::string_view key);
// The list under key, or nullptr when the key holds no list.
const List* listOrNull(const Map& map, std::string_view key);

std::string trimmed(std::string_view text);

// Throws RecordError when two entries carry the same id (an empty id
// included): a later request names a record by its id alone, so an answer
// that lists one id twice cannot say which record it means.
template <class Entries, class IdOf>
void requireUniqueIds(const Entries& entries, IdOf idOf, std::string_view what) {
  std::unordered_set<std::string> seen;
  for (const auto& entry : entries) {
    const std::string& id = idOf(entry);
    if (!seen.insert(id).second) {
      throw RecordError(std::string(what) + " \"" + boundedBodyText(id, 80) +
                        "\" ist in der Antwort doppelt aufgeführt.");
    }
  }
}

// A 200 answer whose content cannot be read: the error is set and the
// status becomes 500, so that no caller takes the content for success.
void markUnreadable(ServerResponse& response, const std::string& error);

void logReadError(std::string_view tag, std::string_view error);

// Runs a throwing read and gives its record, or none after logging the
// failure at error level under tag (and copying it to *error when given).
template <class Read>
auto readOrNone(Read&& read, std::string_view tag, std::string* error)
    -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const RecordError& e) {
    logReadError(tag, e.what());
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace record
}  // namespace vorlix

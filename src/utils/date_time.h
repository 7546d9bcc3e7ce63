#pragma once
// The project's date-time type and its conversions to and from local time.
//
// A DateTime is an instant (UTC based, microsecond precision). "Local" means
// the zone of the TZ environment as the C library sees it; texts without a
// zone designator are local time. "No date" is std::optional<DateTime>.

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vorlix {

using DateTime = std::chrono::sys_time<std::chrono::microseconds>;

// Raised where a date text must parse and does not.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Wall-clock fields of an instant in the local zone.
struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  int microsecond = 0;  // 0..999999
  int weekday = 4;      // 0 = Sunday; filled in by toLocal
  bool operator==(const LocalDateTime& other) const = default;
};

// The instant's wall-clock fields in the local zone.
LocalDateTime toLocal(DateTime time);
// The instant that the local wall-clock fields name (weekday is ignored).
// A time inside a daylight-saving gap is moved forward as mktime does.
DateTime fromLocal(const LocalDateTime& local);
// The instant that the given wall-clock fields name in UTC.
DateTime fromUtc(const LocalDateTime& utc);

// Builds an instant from local fields; a shorthand for tests and callers.
DateTime localDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                       int microsecond = 0);

// "Now", truncated to microseconds. Tests may replace the clock; an empty
// function restores the system clock.
DateTime dateTimeNow();
void setDateTimeNowForTesting(std::function<DateTime()> clock);

// ISO 8601 extended form in local time without zone designator:
// "2024-03-05T14:07:09.123", with three more digits when the microseconds
// are not zero ("2024-03-05T14:07:09.123456").
std::string toIso8601Local(DateTime time);

// Parses an ISO 8601 date or date-time: a date alone ("2024-03-05" or
// "20240305"), then optionally " " or "T" and a time with hours, optional
// minutes, seconds and fraction ("." or ","), and an optional zone ("Z",
// "+hh", "+hh:mm", "+hhmm"). Without a zone the text is local time.
// Fields out of range (month 13, 30 February, hour 24) do not parse.
std::optional<DateTime> parseIso8601(std::string_view text);

}  // namespace vorlix

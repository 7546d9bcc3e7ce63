/*
 * Converts between DateTime instants and wall-clock fields through the C library: localtime_r and
 * mktime for the local zone, timegm for UTC. toIso8601Local formats an instant's local fields, and
 * parseIso8601 reads text through a Cursor, checks each field's range, then hands the fields to
 * fromLocal, or to fromUtc when a zone is given. dateTimeNow asks a replaceable clock first, kept
 * in one function-local static that setDateTimeNowForTesting writes.
 */
#include "utils/date_time.h"

#include <cstdio>
#include <ctime>

namespace vorlix {
namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::seconds;

// A function-local static, so the override exists before its first use; an empty function means
// the system clock.
std::function<DateTime()>& nowOverride() {
  static std::function<DateTime()> clock;
  return clock;
}

// Splits an instant into whole seconds (floored) and the microseconds left.
void splitSeconds(DateTime time, time_t& wholeSeconds, int& micros) {
  // Flooring rather than truncating keeps micros non-negative before the epoch: -0.5 s floors to
  // -1 s with 500000 microseconds left.
  const auto floored = std::chrono::floor<seconds>(time);
  wholeSeconds = static_cast<time_t>(floored.time_since_epoch().count());
  micros = static_cast<int>(duration_cast<microseconds>(time - floored).count());
}

std::tm toTm(const LocalDateTime& fields) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0.
  tm.tm_year = fields.year - 1900;
  tm.tm_mon = fields.month - 1;
  tm.tm_mday = fields.day;
  tm.tm_hour = fields.hour;
  tm.tm_min = fields.minute;
  tm.tm_sec = fields.second;
  // -1 lets mktime decide whether daylight saving applies to these fields; fromUtc sets it to 0
  // instead.
  tm.tm_isdst = -1;
  return tm;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Indexes by month - 1, so month must be 1..12; parseIso8601 checks this before calling.
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A small cursor over the text being parsed.
struct Cursor {
  std::string_view text;
  size_t pos = 0;

  [[nodiscard]] bool atEnd() const { return pos >= text.size(); }
  [[nodiscard]] char peek() const { return atEnd() ? '\0' : text[pos]; }
  bool accept(char c) {
    if (peek() != c) return false;
    ++pos;
    return true;
  }
  // Exactly count digits.
  bool digits(int count, int& out) {
    // On failure out is left unchanged, though digits already passed in a failing run are not
    // consumed either.
    if (pos + count > text.size()) return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
      const char c = text[pos + i];
      if (!isDigit(c)) return false;
      value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
  }
};

// Zone designator: "Z", "+hh", "+hh:mm", "+hhmm" (or "-"); offset in minutes.
bool parseZone(Cursor& in, int& offsetMinutes) {
  if (in.accept('Z') || in.accept('z')) {
    offsetMinutes = 0;
    return true;
  }
  const char sign = in.peek();
  if (sign != '+' && sign != '-') return false;
  ++in.pos;
  int hours = 0;
  int minutes = 0;
  if (!in.digits(2, hours)) return false;
  // Minutes are optional only when the text ends after the hours; anything else must be an
  // optional ":" and two digits, so "+05" gives 300, "-0130" gives -90 and "+05:3" fails.
  if (!in.atEnd()) {
    in.accept(':');
    if (!in.digits(2, minutes)) return false;
  }
  if (hours > 23 || minutes > 59) return false;
  offsetMinutes = (hours * 60 + minutes) * (sign == '-' ? -1 : 1);
  return true;
}

}  // namespace

LocalDateTime toLocal(DateTime time) {
  time_t wholeSeconds = 0;
  int micros = 0;
  splitSeconds(time, wholeSeconds, micros);
  std::tm tm{};
  localtime_r(&wholeSeconds, &tm);
  LocalDateTime local;
  local.year = tm.tm_year + 1900;
  local.month = tm.tm_mon + 1;
  local.day = tm.tm_mday;
  local.hour = tm.tm_hour;
  local.minute = tm.tm_min;
  local.second = tm.tm_sec;
  local.microsecond = micros;
  local.weekday = tm.tm_wday;
  return local;
}

DateTime fromLocal(const LocalDateTime& local) {
  std::tm tm = toTm(local);
  // mktime reads the fields in the TZ zone and normalises them.
  const time_t wholeSeconds = mktime(&tm);
  return DateTime(seconds(wholeSeconds)) + microseconds(local.microsecond);
}

DateTime fromUtc(const LocalDateTime& utc) {
  std::tm tm = toTm(utc);
  tm.tm_isdst = 0;
  // timegm reads the fields as UTC whatever TZ says.
  const time_t wholeSeconds = timegm(&tm);
  return DateTime(seconds(wholeSeconds)) + microseconds(utc.microsecond);
}

DateTime localDateTime(int year, int month, int day, int hour, int minute, int second,
                       int microsecond) {
  return fromLocal(LocalDateTime{year, month, day, hour, minute, second, microsecond});
}

DateTime dateTimeNow() {
  if (nowOverride()) return nowOverride()();
  return std::chrono::floor<microseconds>(std::chrono::system_clock::now());
}

void setDateTimeNowForTesting(std::function<DateTime()> clock) { nowOverride() = std::move(clock); }

std::string toIso8601Local(DateTime time) {
  const LocalDateTime t = toLocal(time);
  char buffer[48];
  // Milliseconds always, then the last three digits only when they are not zero: 123456 µs gives
  // ".123456", 123000 µs gives ".123".
  int length = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year,
                             t.month, t.day, t.hour, t.minute, t.second, t.microsecond / 1000);
  if (t.microsecond % 1000 != 0) {
    length += std::snprintf(buffer + length, sizeof buffer - length, "%03d", t.microsecond % 1000);
  }
  return std::string(buffer, static_cast<size_t>(length));
}

std::optional<DateTime> parseIso8601(std::string_view text) {
  Cursor in{text};
  LocalDateTime fields;
  // Date: "yyyy-MM-dd" or "yyyyMMdd".
  if (!in.digits(4, fields.year)) return std::nullopt;
  // A dash after the year selects the extended form, which then requires a second dash;
  // "2024-0305" fails.
  const bool extended = in.accept('-');
  if (!in.digits(2, fields.month)) return std::nullopt;
  if (extended && !in.accept('-')) return std::nullopt;
  if (!in.digits(2, fields.day)) return std::nullopt;
  if (fields.month < 1 || fields.month > 12) return std::nullopt;
  // Uses leap years: 2024-02-29 parses, 2023-02-29 does not.
  if (fields.day < 1 || fields.day > daysInMonth(fields.year, fields.month)) return std::nullopt;

  std::optional<int> offsetMinutes;
  // A date alone leaves the time at 00:00 in the local zone.
  if (!in.atEnd()) {
    if (!in.accept('T') && !in.accept('t') && !in.accept(' ')) return std::nullopt;
    if (!in.digits(2, fields.hour)) return std::nullopt;
    // Minutes, seconds and fraction, each optional, with or without ":".
    const auto minutesFollow = [&] {
      const size_t at = in.pos + (in.peek() == ':' ? 1 : 0);
      return at < text.size() && isDigit(text[at]);
    };
    if (minutesFollow()) {
      in.accept(':');
      if (!in.digits(2, fields.minute)) return std::nullopt;
      if (minutesFollow()) {
        in.accept(':');
        if (!in.digits(2, fields.second)) return std::nullopt;
        if (in.accept('.') || in.accept(',')) {
          if (!isDigit(in.peek())) return std::nullopt;
          // Each digit is worth a tenth of the one before; after six digits scale reaches 0, so
          // "1234567" gives 123456 µs.
          int scale = 100000;
          while (isDigit(in.peek())) {
            fields.microsecond += (in.peek() - '0') * scale;
            scale /= 10;
            ++in.pos;
          }
        }
      }
    }
    if (fields.hour > 23 || fields.minute > 59 || fields.second > 59) return std::nullopt;
    if (!in.atEnd()) {
      // One space is allowed before the zone.
      in.accept(' ');
      int offset = 0;
      if (!parseZone(in, offset)) return std::nullopt;
      offsetMinutes = offset;
    }
    // Any character left after the zone rejects the whole text.
    if (!in.atEnd()) return std::nullopt;
  }

  if (!offsetMinutes) return fromLocal(fields);
  // The fields are read as UTC and the offset is subtracted: "10:00+02:00" gives 08:00 UTC.
  return fromUtc(fields) - std::chrono::minutes(*offsetMinutes);
}

}  // namespace vorlix

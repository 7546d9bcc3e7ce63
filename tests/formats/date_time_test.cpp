/*
 * Exercises the ISO 8601 parser, the local ISO writer and the local/UTC conversions with the
 * process zone set to Europe/Berlin by the BerlinTime fixture. Expected instants are built from
 * UTC fields through the utc helper, so they do not shift with the zone. Texts without a zone are
 * read as local time, and zoned texts are read by their offset. Every text the writer produces
 * must parse back to the same instant. The last test swaps the clock source and restores it by
 * passing nullptr.
 */
#include "utils/date_time.h"

#include <gtest/gtest.h>

#include "formats/test_env.h"

namespace vorlix {
namespace {

using test::BerlinTime;

// Builds an instant from UTC wall-clock fields; for example utc(2024, 3, 4, 23) is midnight of 5
// March in Berlin under CET (UTC+1).
DateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             int microsecond = 0) {
  return fromUtc(LocalDateTime{year, month, day, hour, minute, second, microsecond});
}

// Empty subclass so every test here runs with TZ=Europe/Berlin, with the previous TZ restored
// afterwards.
class DateTimeTest : public BerlinTime {};

TEST_F(DateTimeTest, ParsesIsoForms) {
  struct Case {
    const char* text;
    DateTime expected;
  };
  // Covers extended and basic forms, a space or T separator, hour-only times and '.' or ','
  // fractions. A seventh fraction digit is dropped, so .1234567 gives 123456 µs. The offset -0530
  // adds 5h30, so 14:07 becomes 19:37 UTC; +03 at 01:00 gives 22:00 UTC on the day before.
  const Case cases[] = {
      // Without a zone: local time (CET in winter, CEST in summer).
      {"2024-03-05", utc(2024, 3, 4, 23)},
      {"20240305", utc(2024, 3, 4, 23)},
      {"2024-02-29", utc(2024, 2, 28, 23)},
      {"2024-03-05 14:07", utc(2024, 3, 5, 13, 7)},
      {"2024-03-05T14", utc(2024, 3, 5, 13)},
      {"2024-03-05T14:07:09", utc(2024, 3, 5, 13, 7, 9)},
      {"2024-03-05T14:07:09.123", utc(2024, 3, 5, 13, 7, 9, 123000)},
      {"2024-03-05T14:07:09,5", utc(2024, 3, 5, 13, 7, 9, 500000)},
      {"2024-03-05T14:07:09.123456", utc(2024, 3, 5, 13, 7, 9, 123456)},
      {"2024-03-05T14:07:09.1234567", utc(2024, 3, 5, 13, 7, 9, 123456)},
      {"20240305T140709", utc(2024, 3, 5, 13, 7, 9)},
      {"2024-07-01T12:00:00", utc(2024, 7, 1, 10)},
      // With a zone.
      {"2024-03-05T14:07:09Z", utc(2024, 3, 5, 14, 7, 9)},
      {"2024-03-05 14:07:09.5z", utc(2024, 3, 5, 14, 7, 9, 500000)},
      {"2024-03-05T14:07:09.5+02:00", utc(2024, 3, 5, 12, 7, 9, 500000)},
      {"2024-03-05T14:07-0530", utc(2024, 3, 5, 19, 37)},
      {"2024-03-05T01:00+03", utc(2024, 3, 4, 22)},
      {"2024-03-05T14:07:09 +01:00", utc(2024, 3, 5, 13, 7, 9)},
  };
  for (const auto& c : cases) {
    const auto parsed = parseIso8601(c.text);
    // ASSERT ends the loop at the first unparsable text, so *parsed is never read from an empty
    // result.
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
}

TEST_F(DateTimeTest, RejectsTextsThatAreNoIsoDate) {
  // Rejected: unpadded fields, an out-of-range month or day (including 29 February in a non-leap
  // year), hour 24, minute 60, a trailing dot or T, one-digit or cut-off offsets, trailing text or
  // a space, and a bare count of seconds.
  const char* cases[] = {
      "",
      "abc",
      "05.03.2024",
      "2024-3-5",
      "2024-13-01",
      "2024-00-10",
      "2023-02-29",
      "2024-04-31",
      "2024-03-05T25:00",
      "2024-03-05T24:00",
      "2024-03-05T14:60",
      "2024-03-05T14:07:09.",
      "2024-03-05X14:07",
      "2024-03-05T",
      "2024-03-05T14:07+2",
      "2024-03-05T14:07+01:",
      "2024-03-05T14:07:09Z junk",
      "2024-03-05 ",
      "1700000000",
  };
  for (const char* text : cases) EXPECT_FALSE(parseIso8601(text)) << '"' << text << '"';
}

TEST_F(DateTimeTest, WritesLocalIsoWithMicrosecondsOnlyWhenPresent) {
  struct Case {
    DateTime time;
    const char* expected;
  };
  // Three fraction digits are written when the microseconds are a multiple of 1000, otherwise six;
  // a zero fraction still gives ".000". The 1969 case checks that an instant before the epoch
  // keeps its half second.
  const Case cases[] = {
      {localDateTime(2024, 3, 5, 14, 7, 9, 123000), "2024-03-05T14:07:09.123"},
      {localDateTime(2024, 3, 5, 14, 7, 9, 123456), "2024-03-05T14:07:09.123456"},
      {localDateTime(2024, 3, 5, 14, 7, 9, 1), "2024-03-05T14:07:09.000001"},
      {localDateTime(2024, 3, 5), "2024-03-05T00:00:00.000"},
      // Summer time, and an instant before 1970 with a fraction.
      {utc(2024, 7, 1, 10), "2024-07-01T12:00:00.000"},
      {utc(1969, 12, 31, 22, 59, 59, 500000), "1969-12-31T23:59:59.500"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toIso8601Local(c.time), c.expected);
    // Round trip: the written text must parse back to the same instant.
    EXPECT_EQ(parseIso8601(c.expected), c.time) << c.expected;
  }
}

TEST_F(DateTimeTest, LocalFieldsFollowTheZone) {
  // 22:30 UTC on 1 July is 00:30 on 2 July under CEST (UTC+2); the trailing field 2 is the one the
  // inline comment ties to a Tuesday.
  const LocalDateTime summer = toLocal(utc(2024, 7, 1, 22, 30));
  EXPECT_EQ(summer, (LocalDateTime{2024, 7, 2, 0, 30, 0, 0, 2}));  // a Tuesday
  EXPECT_EQ(fromLocal(summer), utc(2024, 7, 1, 22, 30));
}

// Uses no zone fixture; the lambda captures fixed by reference, and passing nullptr must bring
// back the real clock, which no longer returns the 2030 value.
TEST(DateTimeNow, CanBeReplacedForTests) {
  const DateTime fixed = fromUtc(LocalDateTime{2030, 1, 2, 3, 4, 5, 6});
  setDateTimeNowForTesting([&] { return fixed; });
  EXPECT_EQ(dateTimeNow(), fixed);
  setDateTimeNowForTesting(nullptr);
  EXPECT_NE(dateTimeNow(), fixed);
}

}  // namespace
}  // namespace vorlix

/*
 * Tests the SUtils helpers that read typed values from answer maps, format dates and numbers,
 * check integer texts and trim spaces. mapValue chooses the result kind from the type of its
 * default. A present value of that kind is returned, with texts trimmed of ASCII and Unicode
 * spaces. A null or missing key gives the default silently, a non-map gives it with a warning, and
 * a wrong kind gives it after one error line. mapValueChecked instead returns empty for a wrong
 * kind. The date tests run under BerlinTime, so local formatting is fixed.
 */
#include "utils/s_utils.h"

#include <gtest/gtest.h>

#include <functional>

#include "formats/test_env.h"
#include "utils/s_util_date.h"

namespace vorlix {
namespace {

using test::BerlinTime;
using test::LogCapture;

// One entry per value kind, shared by the tests; "big" is 2^40, too large for int but within
// int64_t.
const Map kAnswer{
    {"text", "  x \t"},
    {"nbsp", "\xC2\xA0y\xE2\x80\x83"},  // U+00A0 before, U+2003 after
    {"null", nullptr},
    {"int", 7},
    {"big", static_cast<long>(1) << 40},
    {"double", 2.5},
    {"true", true},
    {"list", List{1, 2}},
};

TEST(MapValue, TrimsTextsAndFallsBackToTheDefault) {
  LogCapture log;
  const Value answer(kAnswer);
  EXPECT_EQ(SUtils::mapValue(answer, "text", "d"), "x");
  EXPECT_EQ(SUtils::mapValue(answer, "nbsp", "d"), "y");
  EXPECT_EQ(SUtils::mapValue(answer, "null", "d"), "d");
  EXPECT_EQ(SUtils::mapValue(answer, "missing", "d"), "d");
  EXPECT_EQ(SUtils::mapValue(answer, "int", 0), 7);
  EXPECT_EQ(SUtils::mapValue(answer, "big", int64_t{0}), int64_t{1} << 40);
  EXPECT_EQ(SUtils::mapValue(answer, "double", 0.0), 2.5);
  // An integer is accepted where a double is asked for; the reverse, a double read as int, is a
  // wrong kind in a later test.
  EXPECT_EQ(SUtils::mapValue(answer, "int", 0.0), 7.0);  // an integer serves as a double
  EXPECT_EQ(SUtils::mapValue(answer, "true", false), true);
  EXPECT_EQ(SUtils::mapValue(answer, "null", 3), 3);
  // The untyped form keeps the kind and trims texts.
  EXPECT_EQ(SUtils::mapValue(answer, "text", nullptr), Value("x"));
  EXPECT_EQ(SUtils::mapValue(answer, "list", nullptr), Value(List{1, 2}));
  EXPECT_EQ(SUtils::mapValue(answer, "null", Value(5)), Value(5));
  // A Map works as well as a Value holding one.
  EXPECT_EQ(SUtils::mapValue(kAnswer, "text", "d"), "x");
  // None of these lookups logs, including those for the null and missing keys.
  EXPECT_TRUE(log.lines.empty()) << log.all();
}

TEST(MapValue, NonMapGivesTheDefaultWithAWarningNamingTheValue) {
  LogCapture log;
  EXPECT_EQ(SUtils::mapValue(Value("just text"), "key", "d"), "d");
  EXPECT_EQ(SUtils::mapValue(Value(List{1}), "key", 4), 4);
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_EQ(log.lines[0], Log::formatWarning("SUtils", "mapValue; not a map: just text"));
  // Only the prefix of the second warning, for a list value, is checked.
  EXPECT_NE(log.lines[1].find("SUtils [WARNING]:  "), std::string::npos);
}

TEST(MapValue, WrongKindGivesTheDefaultAfterAnErrorLine) {
  struct Case {
    const char* key;
    std::function<bool()> givesDefault;
  };
  const Value answer(kAnswer);
  // Each case asks for a kind the entry lacks: an int as text, text as an int, a double as an int,
  // 2^40 as an int (out of range), an int as a bool, and a list as a double.
  const Case cases[] = {
      {"int", [&] { return SUtils::mapValue(answer, "int", "d") == "d"; }},
      {"text", [&] { return SUtils::mapValue(answer, "text", 9) == 9; }},
      {"double", [&] { return SUtils::mapValue(answer, "double", 9) == 9; }},
      {"big", [&] { return SUtils::mapValue(answer, "big", 9) == 9; }},  // beyond int
      {"int", [&] { return SUtils::mapValue(answer, "int", false) == false; }},
      {"list", [&] { return SUtils::mapValue(answer, "list", 1.5) == 1.5; }},
  };
  for (const auto& c : cases) {
    // A fresh capture per case, so exactly one error line is counted for each lookup.
    LogCapture log;
    EXPECT_TRUE(c.givesDefault()) << c.key;
    ASSERT_EQ(log.lines.size(), 1u) << c.key;
    EXPECT_NE(log.lines[0].find("SUtils [ERROR]: mapValue; error: "), std::string::npos)
        << log.lines[0];
  }
}

TEST(MapValue, CheckedFormReportsAWrongKind) {
  const Value answer(kAnswer);
  EXPECT_EQ(SUtils::mapValueChecked(answer, "text", "d"), "x");
  EXPECT_EQ(SUtils::mapValueChecked(answer, "missing", "d"), "d");
  EXPECT_EQ(SUtils::mapValueChecked(answer, "null", 3), 3);
  // A wrong kind gives empty rather than the default, while missing and null keys still give the
  // default; at 455 a bool does not count as an integer.
  EXPECT_EQ(SUtils::mapValueChecked(answer, "int", "d"), std::nullopt);
  EXPECT_EQ(SUtils::mapValueChecked(answer, "text", 0), std::nullopt);
  EXPECT_EQ(SUtils::mapValueChecked(answer, "big", 0), std::nullopt);
  EXPECT_EQ(SUtils::mapValueChecked(answer, "true", int64_t{0}), std::nullopt);
  EXPECT_EQ(SUtils::mapValueChecked(answer, "int", 0.0), 7.0);
}

TEST(MapValueBool, OnlyTrueAndTheIntegerOneAreTrue) {
  struct Case {
    Value value;
    bool expected;
  };
  // Only the integer 1 and the boolean true count as true; 1.0, "1", "true" and other integers are
  // false, as is a missing key.
  const Case cases[] = {
      {1, true},        {true, true},    {2, false},       {0, false},
      {-1, false},      {"true", false}, {"1", false},     {1.0, false},
      {nullptr, false}, {false, false},  {List{1}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SUtils::mapValueBool(Map{{"k", c.value}}, "k"), c.expected) << c.value.toText();
  }
  EXPECT_FALSE(SUtils::mapValueBool(Map{}, "k"));
}

TEST(MapValueUrlDecoded, DecodesPercentEncoding) {
  // The value is trimmed before decoding, '+' stays a plus and does not become a space, and a
  // non-text value is turned into its text.
  const Map answer{{"name", " Gr%C3%BC%C3%9Fe%20an%2Falle+x "},
                   {"broken", "100%"},
                   {"badHex", "%zz"},
                   {"badUtf8", "%C3"},
                   {"number", 42}};
  EXPECT_EQ(SUtils::mapValueUrlDecoded(answer, "name", "d"), "Grüße an/alle+x");
  EXPECT_EQ(SUtils::mapValueUrlDecoded(answer, "number", "d"), "42");
  EXPECT_EQ(SUtils::mapValueUrlDecoded(answer, "missing", "d"), "d");
  // A lone %, non-hex digits and an incomplete UTF-8 sequence each give the default with one error
  // line.
  for (const char* key : {"broken", "badHex", "badUtf8"}) {
    LogCapture log;
    EXPECT_EQ(SUtils::mapValueUrlDecoded(answer, key, "d"), "d") << key;
    ASSERT_EQ(log.lines.size(), 1u) << key;
    EXPECT_NE(log.lines[0].find("mapValue; error: "), std::string::npos);
  }
}

class MapParseDateTime : public BerlinTime {};

TEST_F(MapParseDateTime, ReadsTextsAndIntegersAndThrowsOnGarbage) {
  // Texts are trimmed and parsed as ISO, and the integer 20240305 is read as a basic-form local
  // date. Null and missing keys give empty, while an unparsable text or a non-integer number
  // throws FormatError instead.
  const Map answer{{"date", " 2024-03-05T14:07:09.123 "},
                   {"zoned", "2024-03-05T14:07:09Z"},
                   {"number", 20240305},
                   {"null", nullptr},
                   {"garbage", "5. März 2024"},
                   {"decimal", 2024.5}};
  EXPECT_EQ(SUtils::mapParseDateTime(answer, "date"), localDateTime(2024, 3, 5, 14, 7, 9, 123000));
  EXPECT_EQ(SUtils::mapParseDateTime(answer, "zoned"),
            fromUtc(LocalDateTime{2024, 3, 5, 14, 7, 9}));
  EXPECT_EQ(SUtils::mapParseDateTime(answer, "number"), localDateTime(2024, 3, 5));
  EXPECT_EQ(SUtils::mapParseDateTime(answer, "null"), std::nullopt);
  EXPECT_EQ(SUtils::mapParseDateTime(answer, "missing"), std::nullopt);
  EXPECT_THROW((void)SUtils::mapParseDateTime(answer, "garbage"), FormatError);
  EXPECT_THROW((void)SUtils::mapParseDateTime(answer, "decimal"), FormatError);
}

class DateFormats : public BerlinTime {};

TEST_F(DateFormats, UseLocalTimeAndFixedPatterns) {
  // 23:30 UTC on 4 March is already 5 March in Berlin; 1 July is in summer time.
  const DateTime winter = fromUtc(LocalDateTime{2024, 3, 4, 23, 30});
  const DateTime summer = fromUtc(LocalDateTime{2009, 7, 1, 6, 5});
  // All four formatters use the local date and time, so the 23:30 UTC instant shows as 5 March
  // 00:30.
  EXPECT_EQ(SUtils::formatDate(winter), "05.03.2024");
  EXPECT_EQ(SUtils::formatDateTimeShort(winter), "05.03.24 00:30");
  EXPECT_EQ(SUtils::dateToYaml(winter), "2024-03-05");
  EXPECT_EQ(SUtils::dateTimeToServer(winter), "2024-03-05 00:30");
  EXPECT_EQ(SUtils::formatDateTimeShort(summer), "01.07.09 08:05");
  // localDateTime builds from local fields, so the output shows the same wall-clock time.
  EXPECT_EQ(SUtils::dateTimeToServer(localDateTime(2024, 12, 31, 23, 59)), "2024-12-31 23:59");

  // An empty input gives "" for every formatter except dateTimeToServer, which writes "null".
  EXPECT_EQ(SUtils::formatDate(std::nullopt), "");
  EXPECT_EQ(SUtils::formatDateTimeShort(std::nullopt), "");
  EXPECT_EQ(SUtils::dateToYaml(std::nullopt), "");
  EXPECT_EQ(SUtils::dateTimeToServer(std::nullopt), "null");
}

TEST_F(DateFormats, ShortDateFollowsTheLocaleWithATwoDigitYear) {
  struct Case {
    const char* locale;
    DateTime date;
    const char* expected;
  };
  // de_DE gives day.month.year and en_US gives month/day/year, both without zero padding and with
  // a two-digit year.
  const Case cases[] = {
      {"de_DE", localDateTime(2024, 3, 5, 14, 7), "5.3.24"},
      {"en_US", localDateTime(2024, 3, 5, 14, 7), "3/5/24"},
      // Local date, not the UTC one.
      {"de_DE", localDateTime(2024, 3, 5, 0, 30), "5.3.24"},
      {"en_US", localDateTime(2024, 12, 31, 23, 59), "12/31/24"},
      // The year is replaced, not the same digits in day or month.
      {"de_DE", localDateTime(2020, 2, 20), "20.2.20"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SUtilDate::shortDate(c.locale, c.date), c.expected) << c.locale;
  }
}

TEST(FormatDouble, GermanPatternWithOneOrTwoDecimals) {
  struct Case {
    double number;
    const char* expected;
  };
  // One or two decimals with a comma and no thousands grouping; 0.125 gives "0,13", 1.999 gives
  // "2,0" and 0.004 gives "0,0".
  const Case cases[] = {
      {3, "3,0"},         {1.25, "1,25"},    {0, "0,0"},        {100, "100,0"},
      {1234.5, "1234,5"}, {2.0 / 3, "0,67"}, {0.125, "0,13"},   {1.999, "2,0"},
      {-2.5, "-2,5"},     {0.004, "0,0"},    {33.333, "33,33"},
  };
  for (const auto& c : cases) EXPECT_EQ(SUtils::formatDouble(c.number), c.expected) << c.number;
}

TEST(IsInt, NonBlankIntegerTexts) {
  struct Case {
    const char* text;
    bool expected;
  };
  // Surrounding spaces and one optional sign are allowed, and only decimal digits follow. The
  // upper limit is the largest signed 64-bit value, so 9223372036854775808 fails.
  const Case cases[] = {
      {"0", true},
      {"42", true},
      {"-7", true},
      {"+7", true},
      {" 12 ", true},
      {"", false},
      {"   ", false},
      {"1.5", false},
      {"12a", false},
      {"a12", false},
      {"+-1", false},
      {"--1", false},
      {"-", false},
      {"+", false},
      {"1 2", false},
      {"0x10", false},
      {"9223372036854775807", true},
      {"9223372036854775808", false},
  };
  for (const auto& c : cases) EXPECT_EQ(SUtils::isInt(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Trim, AsciiAndUnicodeSpaces) {
  struct Case {
    const char* text;
    const char* expected;
    const char* asciiOnly;  // trimAscii leaves Unicode spaces
  };
  // trim also strips Unicode spaces such as U+3000, U+FEFF and NBSP, while trimAscii strips only
  // ASCII whitespace. The last case checks that a trailing 0xA0 byte is only stripped as part of
  // the NBSP sequence.
  const Case cases[] = {
      {"", "", ""},
      {" \t\r\n\f\v", "", ""},
      {"  a b  ", "a b", "a b"},
      {"\xE3\x80\x80x\xEF\xBB\xBF", "x", "\xE3\x80\x80x\xEF\xBB\xBF"},          // U+3000, U+FEFF
      {" \xC2\xA0\xC3\xA4\xC2\xA0\n", "\xC3\xA4", "\xC2\xA0\xC3\xA4\xC2\xA0"},  // NBSP around "ä"
      {"\xC3\xA0", "\xC3\xA0", "\xC3\xA0"},  // "à" ends in 0xA0 but is no space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SUtils::trim(c.text), c.expected) << c.text;
    EXPECT_EQ(SUtils::trimAscii(c.text), c.asciiOnly) << c.text;
  }
}

}  // namespace
}  // namespace vorlix

#include "utils/crc_pass.h"

#include <gtest/gtest.h>

#include "formats/test_env.h"
#include "support/vectors.h"

namespace vorlix {
namespace {

using test::LogCapture;

TEST(Crc32, CheckValue) {
  EXPECT_EQ(crc32Of("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32Of(""), 0u);
}

TEST(CrcPass, AgreesWithTheIndependentVectors) {
  const auto cases = test::loadVector("crc-pass.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const std::string text = c.at("text");
    EXPECT_EQ(crcPass(c.at("crc_length"), c.at("id_length"), text), c.at("pass").get<bool>())
        << text << " crc " << c.at("crc_length") << " id " << c.at("id_length");
  }
}

TEST(CrcPass, LengthsAndCheckPart) {
  // "9bKu-a9nx-gjC" has the CRC 1755798160; "code-2" has 912612923 (nine digits).
  struct Case {
    int crcLength;
    int idLength;
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {1, 14, "9bKu-a9nx-gjC0", true},
      {1, 13, "9bKu-a9nx-gjC0", false},  // one longer than the pattern
      {1, 15, "9bKu-a9nx-gjC0", false},  // one shorter
      {1, 0, "9bKu-a9nx-gjC0", false},   // empty pattern
      {1, 0, "", false},
      {1, 1, "", false},
      {3, 16, "9bKu-a9nx-gjC160", true},
      {3, 16, "9bKu-a9nx-gjC161", false},
      {4, 14, "9bKu-a9nx-gjC0", false},  // check part covers text that is not digits
      // The separators count as typed: another separator changes the CRC.
      {1, 14, "9bKu_a9nx_gjC0", false},
      // Check digits with fewer CRC digits than asked for: never a match.
      {9, 15, "code-2912612923", true},
      {10, 16, "code-20912612923", false},
      {10, 15, "code-912612923", false},
      // Out-of-range check lengths.
      {15, 14, "9bKu-a9nx-gjC0", false},
      {-1, 14, "9bKu-a9nx-gjC0", false},
      // No check digits at all: only the length counts.
      {0, 14, "9bKu-a9nx-gjC0", true},
      {0, 13, "9bKu-a9nx-gjC0", false},
      // Lengths count characters, not bytes; the CRC is over UTF-8 ("äbc" -> 415060623).
      {1, 4,
       "\xC3\xA4"
       "bc3",
       true},
      {1, 5,
       "\xC3\xA4"
       "bc3",
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crcPass(c.crcLength, c.idLength, c.text), c.expected)
        << c.text << " crc " << c.crcLength << " id " << c.idLength;
  }
}

TEST(CrcPass, CheckDigitsForGenerators) {
  EXPECT_EQ(crcDigits("9bKu-a9nx-gjC", 1), "0");
  EXPECT_EQ(crcDigits("9bKu-a9nx-gjC", 10), "1755798160");
  EXPECT_EQ(crcDigits("code-2", 9), "912612923");
  EXPECT_EQ(crcDigits("code-2", 10), "");
  EXPECT_EQ(crcDigits("code-2", 0), "");
}

TEST(CrcPass, LogsLengthsButNeverTheCode) {
  LogCapture log;
  ASSERT_TRUE(crcPass(3, 16, "9bKu-a9nx-gjC160"));
  ASSERT_FALSE(crcPass(3, 16, "9bKu-a9nx-gjC161"));
  ASSERT_EQ(log.lines.size(), 3u) << log.all();
  EXPECT_EQ(log.lines[0],
            Log::formatDebug("crcPass", "text length: 16, idLength: 16, crcLength: 3"));
  EXPECT_EQ(log.lines[1], Log::formatDebug("crcPass", "crcVal: true"));
  for (const char* secret : {"9bKu", "gjC", "160", "161", "1755798160"}) {
    EXPECT_EQ(log.all().find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace vorlix

/*
 * Tests Base64 coding against the RFC 4648 examples, against every byte value, and against
 * malformed texts that the decoder must refuse by returning nullopt instead of a best guess.
 */
#include "utils/crypt/base64.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorlix {
namespace {

TEST(Base64, EncodesAndDecodesTheRfc4648Examples) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64Encode(asBytes(plain)), encoded);
    auto decoded = base64Decode(encoded);
    ASSERT_TRUE(decoded) << encoded;
    EXPECT_EQ(toString(*decoded), plain);
  }
}

TEST(Base64, UsesTheStandardAlphabetForEveryByte) {
  Bytes all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
  // Encoding all 256 byte values must use the standard "+" and "/", never the URL-safe "-" or "_",
  // and decode back unchanged.
  const std::string text = base64Encode(all);
  EXPECT_EQ(text.find_first_of("-_"), std::string::npos);
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  EXPECT_EQ(base64Decode(text), all);
}

// The decoder is strict: the length must be a multiple of four, padding must be exact and only at
// the end, unused bits before padding must be zero, and any byte outside the alphabet, whitespace
// included, makes the whole text invalid.
TEST(Base64, RejectsEveryMalformedText) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"length not a multiple of four", "Zm9vY"},
      {"missing padding", "Zg"},
      {"one pad where two are needed", "Zg="},
      {"three pads", "Z==="},
      {"four pads", "===="},
      {"pad not at the end", "Zg=a"},
      {"pad inside the text", "Zg==Zm9v"},
      {"pad at the start", "=Zm9"},
      {"non-zero pad bits before two pads", "Zh=="},
      {"non-zero pad bits before one pad", "Zm9="},
      {"URL-safe minus", "Zm-v"},
      {"URL-safe underscore", "Zm_v"},
      {"line break", "Zm9v\nYmFy"},
      {"trailing line break", "Zm9v\n"},
      {"leading space", " Zm9v"},
      {"NUL byte", std::string_view("Zm\0v", 4)},
      {"non-ASCII byte", "Zm\xc3\xa4"},
  };
  for (const auto& [why, text] : cases) {
    EXPECT_EQ(base64Decode(text), std::nullopt) << why;
  }
}

}  // namespace
}  // namespace vorlix

#include "utils/yaml_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>

#include "support/log_capture.h"
#include "utils/log.h"
#include "utils/yaml_converter.h"
#include "yaml/value_print.h"

namespace vorlix {
namespace {

using test::LogCapture;

Value read(const std::string& text) { return YamlConverter().toDynamicUnCatch(text); }

// The value of "k" in the text "k: " + scalar.
Value scalar(const std::string& written) {
  Value value = read("k: " + written + "\n");
  if (!value.isMap()) throw std::runtime_error("not a map");
  return value.asMap().get("k");
}

TEST(YamlReader, ResolvesPlainScalarsByTheCoreSchema) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::pair<std::string, Value> cases[] = {
      {"", Value()},
      {"~", Value()},
      {"null", Value()},
      {"Null", Value()},
      {"NULL", Value()},
      {"true", Value(true)},
      {"True", Value(true)},
      {"TRUE", Value(true)},
      {"false", Value(false)},
      {"False", Value(false)},
      {"FALSE", Value(false)},
      {"0", Value(0)},
      {"-42", Value(-42)},
      {"+7", Value(7)},
      {"007", Value(7)},
      {"0o17", Value(15)},
      {"0x1F", Value(31)},
      {"0xff", Value(255)},
      {"9223372036854775807", Value(static_cast<int64_t>(9223372036854775807LL))},
      {"-9223372036854775808", Value(std::numeric_limits<int64_t>::min())},
      // integers beyond 64 bits become decimal numbers
      {"9223372036854775808", Value(9223372036854775808.0)},
      {"-99999999999999999999", Value(-1e20)},
      {"0x10000000000000000", Value(18446744073709551616.0)},
      {"1.5", Value(1.5)},
      {"-0.25", Value(-0.25)},
      {".5", Value(0.5)},
      {"+.5", Value(0.5)},
      {"1.", Value(1.0)},
      {"1e3", Value(1000.0)},
      {"2.5E-1", Value(0.25)},
      {"1e999", Value(inf)},
      {"-1e999", Value(-inf)},
      {"1e-999", Value(0.0)},
      {".inf", Value(inf)},
      {"-.Inf", Value(-inf)},
      {"+.INF", Value(inf)},
      // texts: not in the core schema
      {"yes", Value("yes")},
      {"on", Value("on")},
      {"0b101", Value("0b101")},
      {"1_000", Value("1_000")},
      {"12:30", Value("12:30")},
      {"0o", Value("0o")},
      {"0x", Value("0x")},
      {".", Value(".")},
      {"1e", Value("1e")},
      {"NaN", Value("NaN")},
      {"Infinity", Value("Infinity")},
      {"0X1F", Value("0X1F")},
      {"TrUe", Value("TrUe")},
      {"a b  c", Value("a b  c")},
  };
  for (const auto& [written, expected] : cases) {
    EXPECT_EQ(scalar(written), expected) << "[" << written << "]";
  }
  for (const char* nan : {".nan", ".NaN", ".NAN"}) {
    Value value = scalar(nan);
    ASSERT_TRUE(value.isDouble()) << nan;
    EXPECT_TRUE(std::isnan(value.asDouble())) << nan;
  }
}

TEST(YamlReader, QuotedBlockAndTaggedScalars) {
  const std::pair<std::string, Value> cases[] = {
      {"'007'", Value("007")},
      {"\"true\"", Value("true")},
      {"''", Value("")},
      {"\"~\"", Value("~")},
      {"'it''s'", Value("it's")},
      {"\"\\u00e4\\x41\\t\\\"\\\\\"", Value("\u00e4A\t\"\\")},
      {"\"nul\\0\"", Value(std::string("nul\0", 4))},
      {"\"\\U0001F600\"", Value("\U0001F600")},
      {"|\n  1\n", Value("1\n")},
      {"|-\n  a\n\n  b\n", Value("a\n\nb")},
      {">\n  a\n  b\n", Value("a b\n")},
      {"!!str 12", Value("12")},
      {"!!str", Value("")},
      {"!!int \"12\"", Value(12)},
      {"!!float 1", Value(1.0)},
      {"!!bool 'true'", Value(true)},
      {"!local 12", Value("12")},
  };
  for (const auto& [written, expected] : cases) {
    EXPECT_EQ(scalar(written), expected) << "[" << written << "]";
  }
}

TEST(YamlReader, CollectionsAnchorsAndKeys) {
  Map expected{{"list", List{1, "a", Value()}},
               {"flow", Map{{"a", List{}}, {"b", Map{}}}},
               {"anchored", List{1, 2}},
               {"alias", List{1, 2}},
               {"1", "number key as text"},
               {"true", "bool key as text"},
               {"q", "quoted key"}};
  Value value = read(
      "list:\n  - 1\n  - a\n  -\nflow: {a: [], b: {}}\nanchored: &x [1, 2]\nalias: *x\n"
      "1: number key as text\ntrue: bool key as text\n'q': quoted key\n");
  EXPECT_EQ(value, Value(expected));

  EXPECT_EQ(read("- a\n- b\n"), Value(List{"a", "b"}));
  EXPECT_EQ(read("word"), Value("word"));
  EXPECT_EQ(read(""), Value());
  EXPECT_EQ(read("# only a comment\n"), Value());
  EXPECT_EQ(read("---\na: 1\n...\n"), Value(Map{{"a", 1}}));
  EXPECT_EQ(read("a: 1\r\nb: 2\r\n"), Value(Map{{"a", 1}, {"b", 2}}));
  // The order of the keys is the order of the text.
  std::vector<std::string> keys;
  Value ordered = read("z: 1\na: 2\nm: 3\n");
  for (const auto& entry : ordered.asMap()) keys.push_back(entry.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"z", "a", "m"}));
}

// Small maps find keys by a scan, large ones through an index.
TEST(YamlReader, DuplicateKeysFailInSmallAndLargeMaps) {
  for (int size : {3, 40}) {
    std::string text;
    for (int i = 0; i < size; ++i) text += "key" + std::to_string(i) + ": x\n";
    EXPECT_NO_THROW((void)read(text));
    EXPECT_THROW((void)read(text + "key1: again\n"), YamlError) << size;
  }
}

TEST(YamlReader, MalformedTextsFail) {
  const std::pair<std::string, std::string> cases[] = {
      {"[a]: 1\n", "a map key must be a text"},
      {"{a: 1}: 2\n", "a map key must be a text"},
      {"? [a, b]\n: 1\n", "a map key must be a text"},
      {"~: 1\n", "a map key must be a text"},
      {": 1\n", "a map key must be a text"},
      {"a: 1\na: 2\n", "duplicate key \"a\""},
      {"a: *nothing\n", "line 1"},
      {"a: &x [*x]\n", "alias to a node that is not complete"},
      {"a: 1\n---\nb: 2\n", "more than one document"},
      {"a: [1, 2\n", "line"},
      {"a: \"open\n", "line 1, column 4: quoted text without its end"},
      {"a: [b, 'open\n", "line 1, column 8: quoted text without its end"},
      {"a: b: c\n", "line"},
      {"k: !!int abc\n", "\"abc\" does not match the tag !!int"},
      {"k: \"\\uD800\"\n", "invalid unicode"},
  };
  for (const auto& [text, message] : cases) {
    try {
      (void)read(text);
      ADD_FAILURE() << "read: " << text;
    } catch (const YamlError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
          << text << " gave: " << e.what();
    }
  }
}

TEST(YamlReader, ToMapGivesAnEmptyMapAndLogsOnFailure) {
  YamlConverter converter;
  LogCapture log(/*withDebug=*/false);
  EXPECT_EQ(converter.toMap("a: 1\n"), (Map{{"a", 1}}));
  EXPECT_TRUE(converter.toMap("").empty());
  EXPECT_TRUE(converter.toMap(" \n\t\n").empty());
  EXPECT_TRUE(log.lines.empty());

  EXPECT_TRUE(converter.toMap("- a\n").empty());
  EXPECT_TRUE(converter.toMap("word").empty());
  EXPECT_TRUE(converter.toMap("a: 1\na: 2\n").empty());
  ASSERT_EQ(log.lines.size(), 3u);
  // The text itself is never logged, as it may be a decrypted one.
  EXPECT_EQ(log.lines[0],
            Log::formatError("YamlConverter", "toMap(<4 bytes>) => ERROR: the text is not a map"));
  EXPECT_EQ(log.lines[1],
            Log::formatError("YamlConverter", "toMap(<4 bytes>) => ERROR: the text is not a map"));
  EXPECT_EQ(log.lines[2], Log::formatError("YamlConverter",
                                           "toMap(<10 bytes>) => ERROR: line 2, column 1: "
                                           "duplicate key \"a\""));
}

struct HostileCase {
  const char* name;
  std::function<std::string()> text;
  const char* message;
};

std::string repeat(const std::string& part, size_t count) {
  std::string text;
  text.reserve(part.size() * count);
  for (size_t i = 0; i < count; ++i) text += part;
  return text;
}

// Each fails with YamlError and toMap gives an empty map, after work bounded
// by the limits: a few seconds at most even in a debug or sanitizer build,
// where the unbounded work would take minutes and gigabytes.
TEST(YamlReader, HostileTextsFailQuickly) {
  const HostileCase cases[] = {
      {"alias bomb",
       [] {
         std::string text = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
         for (int i = 1; i < 12; ++i) {
           std::string prev = "*a" + std::to_string(i - 1);
           text += "a" + std::to_string(i) + ": &a" + std::to_string(i) + " [" +
                   repeat(prev + ", ", 9) + prev + "]\n";
         }
         return text;
       },
       "more than 1000000 nodes"},
      {"deep flow sequence", [] { return repeat("[", 2'000'000); }, "nesting deeper than 64"},
      {"deep flow map as a value", [] { return "k: " + repeat("{a: ", 100'000); },
       "nesting deeper than 64"},
      {"deep block sequence", [] { return repeat("- ", 100'000) + "x\n"; },
       "nesting deeper than 64"},
      {"deep block maps",
       [] {
         std::string text;
         for (int i = 0; i < 2000; ++i) text += std::string(i, ' ') + "k:\n";
         return text;
       },
       "nesting deeper than 64"},
      {"deep alias expansion",
       [] {
         std::string text = "a0: &a0 " + repeat("[", 40) + repeat("]", 40) + "\n";
         text += "a1: &a1 " + repeat("[", 30) + "*a0" + repeat("]", 30) + "\n";
         return text;
       },
       "nesting deeper than 64"},
      {"flat flow sequence with too many entries",
       [] { return "[" + repeat("a,", 1'000'001) + "a]"; }, "more than 1000000 nodes"},
      {"deep flow after a plain scalar that spans lines",
       [] { return "k: a\n  \"\nm: " + repeat("[", 1'000'000) + "\n\"\n"; },
       "nesting deeper than 64"},
      {"deep flow after an empty block scalar",
       [] { return "- k: |\n  x: " + repeat("[", 1'000'000) + "\n"; }, "nesting deeper than 64"},
      {"deep flow after a quoted scalar with a hash",
       [] { return "[' #', " + repeat("[", 1'000'000) + "]\n"; }, "nesting deeper than 64"},
      {"non-text key", [] { return std::string("[a]: 1\n"); }, "a map key must be a text"},
      {"invalid UTF-8 byte", [] { return std::string("a: \xff\n"); }, "invalid UTF-8"},
      {"overlong UTF-8", [] { return std::string("a: \xc0\xaf\n"); }, "invalid UTF-8"},
      {"UTF-8 surrogate", [] { return std::string("a: \xed\xa0\x80\n"); }, "invalid UTF-8"},
      {"truncated UTF-8", [] { return std::string("a: \xe4"); }, "invalid UTF-8"},
      {"control character", [] { return std::string("a: b\x04\nc: d\n"); },
       "character U+0004 is not allowed"},
      {"NUL", [] { return std::string("a: b\0c\n", 7); }, "character U+0000 is not allowed"},
      {"oversized", [] { return "a: " + std::string(YamlConverter::kMaxInputBytes, 'x'); },
       "is larger than"},
  };
  YamlConverter converter;
  for (const auto& c : cases) {
    const std::string text = c.text();
    auto start = std::chrono::steady_clock::now();
    try {
      (void)converter.toDynamicUnCatch(text);
      ADD_FAILURE() << c.name << ": read";
    } catch (const YamlError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << " gave: " << e.what();
    }
    LogCapture log(/*withDebug=*/false);
    EXPECT_TRUE(converter.toMap(text).empty()) << c.name;
    EXPECT_EQ(log.lines.size(), 1u) << c.name;
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0) << c.name;
  }
}

TEST(YamlReader, OversizedTextIsNamedBySizeInTheLog) {
  LogCapture log(/*withDebug=*/false);
  std::string text(YamlConverter::kMaxInputBytes + 1, 'x');
  EXPECT_TRUE(YamlConverter().toMap(text).empty());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].find(text.substr(0, 100)), std::string::npos);
  EXPECT_NE(log.lines[0].find("toMap(<16777217 bytes>) => ERROR: "), std::string::npos);
}

// Brackets inside texts and comments are no nesting: none of these may trip
// the nesting limit.
TEST(YamlReader, BracketsInTextsAreNotNesting) {
  const std::string b = repeat("[", 200);
  auto k = [](Value value) { return Value(Map{{"k", std::move(value)}}); };
  const std::pair<std::string, Value> cases[] = {
      {"k: \"" + b + "\"\n", k(b)},
      {"k: '" + b + "'\n", k(b)},
      {"k: |\n  " + b + "\n  " + b + "\n", k(b + "\n" + b + "\n")},
      {"k: >-\n  " + b + "\n", k(b)},
      {"- k: |-\n    x\n    " + b + "\n", Value(List{k("x\n" + b)})},
      {"k: a" + b + "\n", k("a" + b)},
      {"k: a\n  " + b + "\n", k("a " + b)},
      {"k: a # " + b + "\n", k("a")},
      {"# " + b + "\nk: x\n", k("x")},
      {"k: [\"" + b + "\", '" + b + "', x]\n", k(List{b, b, "x"})},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(read(text), expected) << text;
  }
}

// The limits hold exactly, as the reader counts them.
TEST(YamlReader, LimitsHoldExactly) {
  const yaml::ReadLimits limits{64, 3, 10};
  const std::pair<std::string, std::string> cases[] = {
      {std::string(64, 'x'), ""},
      {std::string(65, 'x'), "larger than 64"},
      {"[[[a]]]", ""},
      {"[[[[a]]]]", "nesting deeper than 3"},
      {"- - - a\n", ""},
      {"- - - - a\n", "nesting deeper than 3"},
      {"[1, 2, 3, 4, 5, 6, 7, 8, 9]", ""},
      {"[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]", "more than 10 nodes"},
      // an anchored list of 3 nodes is kept once more and built again per
      // alias: 4 + 3 + 3, then one more node
      {"- &a [1, 2]\n- *a\n", ""},
      {"- &a [1, 2]\n- *a\n- x\n", "more than 10 nodes"},
      {"- &a [[1]]\n- *a\n", ""},
      {"- &a [[1]]\n- [*a]\n", "nesting deeper than 3"},
  };
  for (const auto& [text, message] : cases) {
    try {
      (void)yaml::read(text, limits);
      EXPECT_EQ(message, "") << text;
    } catch (const YamlError& e) {
      EXPECT_NE(message, "") << text << " gave: " << e.what();
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
          << text << " gave: " << e.what();
    }
  }
}

}  // namespace
}  // namespace vorlix

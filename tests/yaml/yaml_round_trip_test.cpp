/*
 * Checks that YamlConverter writes texts so that reading the YAML back yields the same value. The
 * texts come from a hand-made list of YAML-sensitive strings, from the strings found in the writer
 * vectors, and from a seeded random generator. Each text is placed at three depths in one map,
 * written with toYaml, read with toMap, and compared with expectedBack. A last test writes and
 * reads a whole message that mixes texts, integers, a fraction, a boolean and nested lists and
 * maps.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/vectors.h"
#include "utils/yaml_converter.h"
#include "yaml/value_print.h"

namespace vorlix {
namespace {

// Walks the value depth first and appends every string it finds, in document order, from list
// items and map values; map keys are not collected.
void collectTexts(const Value& value, std::vector<std::string>& out) {
  if (const std::string* text = value.string()) out.push_back(*text);
  if (const List* list = value.list()) {
    for (const auto& item : *list) collectTexts(item, out);
  }
  if (const Map* map = value.map()) {
    for (const auto& entry : *map) collectTexts(entry.value, out);
  }
}

std::vector<std::string> trickyTexts() {
  std::vector<std::string> texts = {
      "a",
      "007",
      "7",
      "-7",
      "true",
      "True",
      "false",
      "FALSE",
      "null",
      "Null",
      "NULL",
      "~",
      "-",
      "--",
      "---",
      "...",
      "- a",
      "-abc",
      "?",
      "? a",
      ":",
      "::",
      ":x",
      "a:",
      "a:b",
      "a: b",
      "a:\tb",
      "a #b",
      "a#b",
      "#",
      "# x",
      "a\t#b",
      "'",
      "''",
      "'a'",
      "\"",
      "\"a\" b",
      "it's",
      "\\",
      "a\\nb",
      "C:\\temp\\",
      " ",
      "  ",
      "\t",
      " a",
      "a ",
      "\ta\t",
      "a\tb",
      ".5",
      "1.",
      "1e3",
      "1E+3",
      "+1",
      "0x1F",
      "0o17",
      "0b11",
      ".inf",
      "-.INF",
      ".nan",
      "NaN",
      "Infinity",
      "1_000",
      "12:30",
      "2024-01-02T03:04:05Z",
      "[",
      "]",
      "{}",
      "[a, b]",
      "{a: b}",
      "&a",
      "*a",
      "!tag",
      "|",
      ">",
      "%",
      "@",
      "`",
      ",",
      "a, b",
      "<<",
      "=",
      "Ä Ö Ü ß",
      "日本語",
      "emoji 😀",
      "\u00a0nbsp\u00a0",
      "\u0085",
      "\u2028",
      "\uFEFF",
      "\x7F",
      std::string("\0", 1),
      "\x01\x02\x1b",
      "a\rb",
      "\r\n",
      "\n",
      "\n\n",
      "a\n",
      "\na",
      "a\nb",
      "a\n\nb",
      "a\nb\n",
      "a\nb\n\n",
      "a\n\n\nb\n",
      "\n\na\nb",
      " a\nb",
      "\ta\nb",
      "a\n b",
      "a\n\tb",
      "a\nb ",
      "a \nb",
      "a\n  \nb",
      "a\nb\n  ",
      "a\nb\n  \n",
      "  \na\nb",
      "\n  \na\nb",
      "a\r\nb",
      "# not a comment\n- not a list\nkey: value",
      "line one\n---\nline three",
      "line one\n...\nline three",
      "|\nx",
      "Zeile 1\n\nZeile 3",
      "\"quoted\"\n'single'",
      "a: b\n[c] #d\n{e}",
      "ä\nö\nü",
      "end with colon:\nsecond:",
      "x\u2028y\nz",
  };
  // Every text that appears in the writer vectors is added as well, so each text the writer is
  // tested on must also read back.
  for (const auto& vector : test::loadOrderedVector("yaml-writer.json")) {
    collectTexts(test::jsonToValue(vector["map"]), texts);
  }
  return texts;
}

// Random texts over pieces that matter to YAML; fixed seed, so every run
// checks the same texts.
std::vector<std::string> generatedTexts(size_t count) {
  const std::vector<std::string> pieces = {
      " ", "  ", "\t",   "\n",   "\n\n", "\r",   "a",      "7",   "0",  ".", "-", "- ",
      ":", ": ", "#",    " #",   "'",    "\"",   "\\",     "[",   "]",  "{", "}", ",",
      "?", "|",  ">",    "!",    "&",    "*",    "%",      "@",   "`",  "~", "e", "x",
      "ä", "€",  "true", "null", "---",  "\x01", "\u0085", "inf", "0x", "0o"};
  std::mt19937 random(20240611);
  // Each text has one to six pieces, and pieces can combine into new cases: "- " followed by
  // "null" gives "- null", and "a" followed by ": " gives "a: ".
  std::uniform_int_distribution<size_t> length(1, 6);
  // The distribution includes both bounds, so the upper bound is size() - 1 to stay inside the
  // vector.
  std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
  std::vector<std::string> texts;
  for (size_t i = 0; i < count; ++i) {
    std::string text;
    for (size_t n = length(random); n > 0; --n) text += pieces[piece(random)];
    texts.push_back(text);
  }
  return texts;
}

// The value a text arrives as: itself, except that an empty text is written
// as nothing and the text null is read as null.
Value expectedBack(const std::string& text) {
  // Only the exact lowercase text null reads back as null; "Null" and "NULL" are expected back as
  // texts, so the writer must quote them.
  if (text.empty() || text == "null") return Value();
  return Value(text);
}

// The ASSERTs end the whole function on the first structural failure, so later texts in the same
// call are not checked after that.
void expectRoundTrip(const std::vector<std::string>& texts) {
  YamlConverter converter;
  for (const auto& text : texts) {
    // At several levels: a top-level value, a list item, a value in a map
    // inside a list.
    Map map{{"k", text}, {"l", List{text, 1}}, {"m", List{Map{{"n", Map{{"o", text}}}}}}};
    std::string yaml = converter.toYaml(map);
    Map back = converter.toMap(yaml);
    Value expected = expectedBack(text);
    // The brackets around the text make leading and trailing spaces visible in the failure
    // message, and the YAML is printed below it.
    EXPECT_EQ(back.get("k"), expected) << "text: [" << text << "]\nyaml:\n" << yaml;
    const List* list = back.get("l").list();
    // The size check catches a text that split into several items or swallowed the integer that
    // follows it.
    ASSERT_TRUE(list && list->size() == 2) << yaml;
    EXPECT_EQ((*list)[0], expected) << yaml;
    const List* nested = back.get("m").list();
    ASSERT_TRUE(nested && nested->size() == 1) << yaml;
    const Map* inner = (*nested)[0].map();
    ASSERT_TRUE(inner) << yaml;
    // If "n" does not read back as a map, "<missing>" is compared instead, so the check fails with
    // a message rather than calling asMap on a value that is not a map.
    EXPECT_EQ(inner->get("n").map() ? inner->get("n").asMap().get("o") : Value("<missing>"),
              expected)
        << yaml;
  }
}

TEST(YamlRoundTrip, TrickyTextsReadBackUnchanged) { expectRoundTrip(trickyTexts()); }

TEST(YamlRoundTrip, GeneratedTextsReadBackUnchanged) { expectRoundTrip(generatedTexts(10000)); }

TEST(YamlRoundTrip, WholeMessagesReadBackUnchanged) {
  Map message{{"Message-Type", "ballot"},
              {"Voting-Id", "0042"},
              {"Votes", List{Map{{"id", "0"}, {"vote", 1}}, Map{{"id", "1"}, {"vote", -100}}}},
              {"Event-Data", Map{{"name", "Fest: 2024"}, {"ratio", 0.5}, {"open", true}}},
              {"Description", "Erste Zeile\n\n- keine Liste\n"},
              {"Large", static_cast<int64_t>(9223372036854775807LL)}};
  YamlConverter converter;
  // The whole map is compared, so key order, value types and nesting must all come back unchanged.
  EXPECT_EQ(converter.toMap(converter.toYaml(message)), message);
}

}  // namespace
}  // namespace vorlix

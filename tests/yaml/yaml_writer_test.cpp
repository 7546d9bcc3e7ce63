/*
 * Pins the YAML that YamlConverter writes, byte for byte. It covers the indentation of maps and
 * lists, scalar formats, when value texts and keys are quoted and how they are escaped, |- and |
 * block texts, and the fall back to double quotes when a block would not read back. It also
 * compares the output with independent JSON vectors. It then checks that toRequestYaml refuses any
 * text or key that is not valid UTF-8, logs only the path of that text, and otherwise writes the
 * same output as toYaml.
 */
#include <gtest/gtest.h>

#include "support/log_capture.h"
#include "support/vectors.h"
#include "utils/yaml_converter.h"
#include "yaml/value_print.h"

namespace vorlix {
namespace {

// One table row: a name printed on failure, the input map, and the exact text expected from
// toYaml.
struct WriterCase {
  const char* name;
  Map map;
  std::string yaml;
};

TEST(YamlWriter, WritesEveryRuleByteForByte) {
  // The expected strings encode the layout rules. Each level is indented two more spaces, and list
  // items start with "- " two spaces under their key. A map inside a list item begins on the dash
  // line, and its later keys line up two spaces past the dash. Empty or null list items leave a
  // bare "-". 1.0 keeps its decimal point, and 1e20 is written as 1e+20.
  const WriterCase cases[] = {
      {"nested map indented two spaces per level",
       {{"Event-Data", Map{{"name", "Fest"}, {"rules", Map{{"prefix", "p"}}}}}, {"after", 1}},
       "Event-Data:\n  name: Fest\n  rules:\n    prefix: p\nafter: 1\n"},
      {"list of two-entry maps",
       {{"Votes", List{Map{{"id", "a"}, {"vote", 1}}, Map{{"id", "b"}, {"vote", -100}}}}},
       "Votes:\n  - id: a\n    vote: 1\n  - id: b\n    vote: -100\n"},
      {"list of texts, then a further key",
       {{"admins", List{"anna", "bert"}}, {"x", "y"}},
       "admins:\n  - anna\n  - bert\nx: y\n"},
      {"list inside a list, and an empty list item",
       {{"l", List{List{1, 2}, List{}, Value()}}},
       "l:\n  -\n    - 1\n    - 2\n  -\n  -\n"},
      {"map item with a nested map and a list",
       {{"l", List{Map{{"m", Map{{"a", 1}}}, {"n", List{"x"}}}}}},
       "l:\n  - m:\n      a: 1\n    n:\n      - x\n"},
      {"scalars of every type",
       {{"text007", "007"},
        {"int", 7},
        {"textTrue", "true"},
        {"textFalse", "false"},
        {"bool", true},
        {"boolFalse", false},
        {"colonSpace", "a: b"},
        {"colonLetter", "a:b"},
        {"decimal", 1.0},
        {"fraction", 0.25},
        {"large", 1e20},
        {"negative", -100}},
       "text007: \"007\"\nint: 7\ntextTrue: \"true\"\ntextFalse: \"false\"\nbool: true\n"
       "boolFalse: false\ncolonSpace: \"a: b\"\ncolonLetter: a:b\ndecimal: 1.0\n"
       "fraction: 0.25\nlarge: 1e+20\nnegative: -100\n"},
      {"empty text, list, map and null leave only the key (a key null is quoted)",
       {{"text", ""}, {"list", List{}}, {"map", Map{}}, {"null", Value()}, {"end", "x"}},
       "text:\nlist:\nmap:\n\"null\":\nend: x\n"},
      {"two-line text with a blank line as a |- block",
       {{"description", "Zeile 1\n\nZeile 3"}},
       "description: |-\n  Zeile 1\n\n  Zeile 3\n"},
      {"text ending with a line break as a | block, then a key",
       {{"t", "eins\n  zwei\n"}, {"u", 1}},
       "t: |\n  eins\n    zwei\nu: 1\n"},
      {"block keeps trailing spaces and leading empty lines",
       {{"t", "\n\na \nb  "}},
       "t: |-\n\n\n  a \n  b  \n"},
      {"block inside a list and inside a map inside a list",
       {{"l", List{"a\nb", Map{{"k", "c\nd"}}}}},
       "l:\n  - |-\n    a\n    b\n  - k: |-\n      c\n      d\n"},
      {"multi-line text that needs quotes elsewhere stays a block",
       {{"t", "a: b\n[c] #d"}},
       "t: |-\n  a: b\n  [c] #d\n"},
      {"texts the protocol quotes",
       {{"a", "[x"},
        {"b", "x]"},
        {"c", "{"},
        {"d", "}"},
        {"e", ">"},
        {"f", "a!"},
        {"g", "*"},
        {"h", "&a"},
        {"i", "a|b"},
        {"j", "50%"},
        {"k", "a #b"},
        {"l", "`"},
        {"m", "a@b"},
        {"n", "a,b"},
        {"o", "https://x.y/z?a=1"}},
       "a: \"[x\"\nb: \"x]\"\nc: \"{\"\nd: \"}\"\ne: \">\"\nf: \"a!\"\ng: \"*\"\nh: \"&a\"\n"
       "i: \"a|b\"\nj: \"50%\"\nk: \"a #b\"\nl: \"`\"\nm: \"a@b\"\nn: \"a,b\"\n"
       "o: \"https://x.y/z?a=1\"\n"},
      {"texts that read as numbers are quoted",
       {{"a", "-1.5e3"},
        {"b", "0x1F"},
        {"c", "NaN"},
        {"d", "+7"},
        {"e", "-Infinity"},
        {"f", "12.50"}},
       "a: \"-1.5e3\"\nb: \"0x1F\"\nc: \"NaN\"\nd: \"+7\"\ne: \"-Infinity\"\nf: \"12.50\"\n"},
      {"quotes and backslashes are escaped inside quotes",
       {{"q", "say \"hi\" \\ [x]"}},
       "q: \"say \\\"hi\\\" \\\\ [x]\"\n"},
      {"keys are written as they are",
       {{"Lot-Code~", "x"}, {"short-description", "y"}, {"0", "z"}},
       "Lot-Code~: x\nshort-description: y\n0: z\n"},
      {"an empty map is one line break", {}, "\n"},
  };
  // One converter writes every case, so the output must not depend on earlier calls.
  YamlConverter converter;
  for (const auto& c : cases) {
    EXPECT_EQ(converter.toYaml(c.map), c.yaml) << c.name;
  }
}

// Texts that the protocol's rule alone would write plain although they would
// not read back as the same text, and texts that stay plain.
TEST(YamlWriter, QuotesTextsThatWouldNotReadBackPlain) {
  const std::pair<std::string, std::string> cases[] = {
      // quoted
      {"-", "\"-\""},
      {"- a", "\"- a\""},
      {"-\tx", "\"-\\tx\""},
      {":", "\":\""},
      {"#x", "\"#x\""},
      {"'q'", "\"'q'\""},
      {"\"Zitat\" danach", "\"\\\"Zitat\\\" danach\""},
      {"Frage:", "\"Frage:\""},
      {"~", "\"~\""},
      {" vorne", "\" vorne\""},
      {"hinten ", "\"hinten \""},
      {"\tTab", "\"\\tTab\""},
      {"a:\tb", "\"a:\\tb\""},
      {"a\t#b", "\"a\\t#b\""},
      {"True", "\"True\""},
      {"TRUE", "\"TRUE\""},
      {"False", "\"False\""},
      {"FALSE", "\"FALSE\""},
      {"Null", "\"Null\""},
      {"NULL", "\"NULL\""},
      {".5", "\".5\""},
      {"1.", "\"1.\""},
      {".inf", "\".inf\""},
      {"-.Inf", "\"-.Inf\""},
      {".NaN", "\".NaN\""},
      {"0o17", "\"0o17\""},
      {"abc\n", "\"abc\\n\""},
      {"\nabc", "\"\\nabc\""},
      {" \n ", "\" \\n \""},
      {"a\rb", "\"a\\rb\""},
      {"bell\x07", "\"bell\\a\""},
      {std::string("nul\0x", 5), "\"nul\\0x\""},
      {"\x01\x1b", "\"\\x01\\e\""},
      {"x\x7F", "\"x\\x7F\""},
      {"nel\u0085", "\"nel\\x85\""},
      {"a\u2028b", "\"a\\u2028b\""},
      {"\uFEFFbom", "\"\\uFEFFbom\""},
      // stay plain
      {"-abc", "-abc"},
      {"a - b", "a - b"},
      {"a -", "a -"},
      {"a#b", "a#b"},
      {"x:y", "x:y"},
      {"null", "null"},
      {"it's", "it's"},
      {"say \"hi\"", "say \"hi\""},
      {"a\tb", "a\tb"},
      {"Ä Ö Ü ß €", "Ä Ö Ü ß €"},
      {"p0001-4", "p0001-4"},
      {"---", "---"},
      {"...", "..."},
      {"<<", "<<"},
      {"0o18", "0o18"},
      {"1_000", "1_000"},
      {"yes", "yes"},
      {"12:30", "12:30"},
  };
  YamlConverter converter;
  for (const auto& [text, written] : cases) {
    // Each text is the only value under key "k", so the expected output is "k: ", then the written
    // form, then one line break.
    EXPECT_EQ(converter.toYaml({{"k", text}}), "k: " + written + "\n") << text;
  }
}

// Keys are read as written, so only keys whose plain form would not read
// back as the same key are quoted; numbers and true stay plain.
TEST(YamlWriter, QuotesOnlyKeysThatWouldNotReadBackPlain) {
  // Keys are quoted when they are empty, null, ~, or contain ": ", a leading "#" or "- ", spaces
  // at either end, a trailing colon, a line break or brackets. "1", "007" and "true" stay plain
  // because keys are read back as texts.
  const std::pair<std::string, std::string> cases[] = {
      // quoted
      {"", "\"\""},
      {"null", "\"null\""},
      {"~", "\"~\""},
      {"a: b", "\"a: b\""},
      {"#k", "\"#k\""},
      {"- l", "\"- l\""},
      {" v", "\" v\""},
      {"v ", "\"v \""},
      {"k:", "\"k:\""},
      {"z\nz", "\"z\\nz\""},
      {"[x]", "\"[x]\""},
      // stay plain
      {"Lot-Code~", "Lot-Code~"},
      {"USER_ID~", "USER_ID~"},
      {"1", "1"},
      {"007", "007"},
      {"true", "true"},
      {"x:y", "x:y"},
      {"Ä", "Ä"},
  };
  YamlConverter converter;
  for (const auto& [key, written] : cases) {
    const std::string yaml = converter.toYaml({{key, "v"}});
    EXPECT_EQ(yaml, written + ": v\n") << key;
    // Reading the output back checks that the quoting choice holds: exactly one entry, whose key
    // equals the original key.
    const Map read = converter.toMap(yaml);
    ASSERT_EQ(read.size(), 1u) << yaml;
    EXPECT_EQ(read.begin()->key, key);
  }
}

TEST(YamlWriter, BlocksThatWouldNotReadBackAreQuoted) {
  // These texts have line breaks but are still quoted: the first line starts with spaces or a tab,
  // the text ends in more than one line break, or it contains a carriage return or a control byte.
  const std::pair<std::string, std::string> cases[] = {
      {"  indented\nsecond", "\"  indented\\nsecond\""},
      {"\tx\ny", "\"\\tx\\ny\""},
      {"  \nx\ny", "\"  \\nx\\ny\""},
      {"a\nb\n\n", "\"a\\nb\\n\\n\""},
      {"a\r\nb", "\"a\\r\\nb\""},
      {"a\nb\x01", "\"a\\nb\\x01\""},
  };
  YamlConverter converter;
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(converter.toYaml({{"k", text}}), "k: " + written + "\n") << text;
  }
}

TEST(YamlWriter, MatchesIndependentVectors) {
  auto vectors = test::loadOrderedVector("yaml-writer.json");
  // An empty or missing vector file fails here instead of passing with no cases checked.
  ASSERT_FALSE(vectors.empty());
  YamlConverter converter;
  for (const auto& vector : vectors) {
    Value map = test::jsonToValue(vector["map"]);
    // Each vector's "map" must convert to a map, or the loop stops before the comparison.
    ASSERT_TRUE(map.isMap());
    EXPECT_EQ(converter.toYaml(map.asMap()), vector["yaml"].get<std::string>());
  }
}

// Sequences that are not UTF-8; each sits between readable words, so that
// the log can be searched for a trace of the text.
struct InvalidUtf8Case {
  const char* name;
  std::string bytes;
};

// Each name states how the bytes break UTF-8; they are checked in the middle of a text, between
// two ASCII words.
const InvalidUtf8Case kInvalidUtf8[] = {
    {"two-byte sequence cut short", "\xC3"},
    {"three-byte sequence cut short", "\xE2\x82"},
    {"four-byte sequence cut short at the end", "\xF0\x9F\x97"},
    {"overlong slash in two bytes", "\xC0\xAF"},
    {"overlong slash in three bytes", "\xE0\x80\xAF"},
    {"high surrogate", "\xED\xA0\x80"},
    {"low surrogate", "\xED\xBF\xBF"},
    {"lone continuation byte", "\x80"},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
    {"byte never in UTF-8", "\xFF"},
};

TEST(YamlRequestWriter, RefusesTextsThatAreNotUtf8WhereverTheySit) {
  for (const auto& c : kInvalidUtf8) {
    SCOPED_TRACE(c.name);
    // The marker word before the bytes lets the test search the log for any part of the text.
    const std::string text = "geheim" + c.bytes + "wort";
    // The three places are a top-level value, the second list item inside a nested map, and a key;
    // the expected log names them "Name", "Event.Options[1]" and "<key>".
    const struct {
      const char* place;
      Map map;
    } places[] = {
        {"Name", {{"Message-Type", "x"}, {"Name", text}}},
        {"Event.Options[1]", {{"Event", Map{{"Options", List{"a", text}}}}}},
        {"<key>", {{text, "x"}}},
    };
    for (const auto& place : places) {
      // A new capture for each place means each check sees only the log of that one call.
      test::LogCapture log;
      EXPECT_FALSE(YamlConverter().toRequestYaml(place.map).has_value()) << place.place;
      // The exact error line must name the path and say that the request is not written.
      EXPECT_TRUE(log.has(Log::formatError(
          "YamlConverter", std::string("toRequestYaml: the text at ") + place.place +
                               " is not valid UTF-8; the request is not written")))
          << log.all();
      // Neither the bad bytes nor the text around them may appear anywhere in the log.
      EXPECT_FALSE(log.contains("geheim")) << "the text's content reached the log";
    }
  }
}

TEST(YamlRequestWriter, WritesValidNonAsciiTextsAsTheWriterDoes) {
  // The valid texts contain two-, three- and four-byte UTF-8 sequences, for example 𝄞, which takes
  // four bytes.
  const Map map{{"Name", "Grüße aus Köln"},
                {"Votes", List{Map{{"id", "投票-𝄞"}, {"comment", "\"quoted\" — ok"}}}}};
  const std::optional<std::string> written = YamlConverter().toRequestYaml(map);
  ASSERT_TRUE(written.has_value());
  // A valid request must be byte-identical to toYaml, so the UTF-8 check adds no escaping or other
  // change.
  EXPECT_EQ(*written, YamlConverter().toYaml(map));
  // Non-ASCII letters are written plain, not escaped, when nothing else needs quoting.
  EXPECT_NE(written->find("Name: Grüße aus Köln\n"), std::string::npos) << *written;
}

}  // namespace
}  // namespace vorlix

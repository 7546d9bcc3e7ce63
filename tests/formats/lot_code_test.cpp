/*
 * Tests the three code-rule blocks (naming, credential and lot code) read from Value maps and
 * written back, and the LotCode value with its text, JSON, status and record forms. fromMap is
 * lenient: a missing or null key takes the default, and a wrong kind also takes the default but
 * logs one line. tryFromMap is strict and returns empty for a wrong kind or a block that is not a
 * map. toMap writes its keys in a fixed order and leaves out pattern, so a round trip loses the
 * pattern.
 */
#include "objects/lot_code.h"

#include <gtest/gtest.h>

#include "formats/test_env.h"
#include "objects/lot_code_rules.h"

namespace vorlix {
namespace {

using test::LogCapture;

// Collects keys in iteration order, so tests can check the order of a Map and not only its
// content.
std::vector<std::string> keysOf(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& entry : map) keys.push_back(entry.key);
  return keys;
}

TEST(CodeRules, MissingBlocksAndKeysGiveTheDefaults) {
  // All three blocks must yield the defaults: no value, an empty map, and a map whose only key is
  // null, which counts as missing rather than as a wrong kind.
  for (const Value& block : {Value(), Value(Map{}), Value(Map{{"crc_length", nullptr}})}) {
    const NamingValues naming = NamingValues::fromMap(block);
    EXPECT_EQ(naming.prefix, "p");
    EXPECT_EQ(naming.counterWidth, 4);
    EXPECT_EQ(naming.crcLength, 1);
    EXPECT_EQ(naming.groupLength, 4);
    EXPECT_EQ(naming.groupSeparator, "-");
    EXPECT_EQ(naming.pattern, "");

    const CredentialValues credential = CredentialValues::fromMap(block);
    EXPECT_EQ(credential.charList, "ABCDEFGHJKLMNPQRSTUVWXYZ123456789");
    EXPECT_EQ(credential.finalLength, 16);
    EXPECT_EQ(credential.crcLength, 1);
    EXPECT_EQ(credential.groupLength, 4);
    EXPECT_EQ(credential.groupSeparator, "-");
    EXPECT_EQ(credential.pattern, "");

    const LotCodeValues lot = LotCodeValues::fromMap(block);
    EXPECT_EQ(lot.charList, "ABCDEFGHJKLMNPQRSTUVWXYabcdefghijklmnopqrstuvwxyzZ123456789");
    EXPECT_EQ(lot.finalLength, 24);
    EXPECT_EQ(lot.crcLength, 1);
    EXPECT_EQ(lot.groupLength, 4);
    EXPECT_EQ(lot.groupSeparator, "-");
    EXPECT_EQ(lot.pattern, "");

    // Where no key has the wrong kind, the strict reader gives the same result as the lenient one.
    EXPECT_EQ(NamingValues::tryFromMap(block), naming);
    EXPECT_EQ(CredentialValues::tryFromMap(block), credential);
    EXPECT_EQ(LotCodeValues::tryFromMap(block), lot);
  }
}

TEST(CodeRules, ReadsTrimmedValuesAndCharListsOfAnyKind) {
  // Text values are trimmed, including the separator, so " _ " becomes "_".
  const Value naming(Map{{"prefix", " m "},
                         {"counter_width", 6},
                         {"crc_length", 2},
                         {"group_length", 3},
                         {"group_separator", " _ "},
                         {"pattern", " ppp-ppp-pp "}});
  const NamingValues n = NamingValues::fromMap(naming);
  EXPECT_EQ(n, (NamingValues{"m", 6, 2, 3, "_", "ppp-ppp-pp"}));

  struct Case {
    Value charList;
    const char* expected;
  };
  // A number in char_list is turned into its text (123456789 gives "123456789", 2.5 gives "2.5");
  // null falls back to the credential default list.
  const Case cases[] = {{" ABC ", "ABC"},
                        {123456789, "123456789"},
                        {2.5, "2.5"},
                        {nullptr, "ABCDEFGHJKLMNPQRSTUVWXYZ123456789"}};
  for (const auto& c : cases) {
    const Value block(Map{{"char_list", c.charList}, {"final_length", 12}});
    const CredentialValues credential = CredentialValues::fromMap(block);
    EXPECT_EQ(credential.charList, c.expected);
    EXPECT_EQ(credential.finalLength, 12);
    ASSERT_TRUE(CredentialValues::tryFromMap(block));
    EXPECT_EQ(CredentialValues::tryFromMap(block)->charList, c.expected);
  }
  // LotCodeValues also reads from a plain Map, converting an integer char list to text.
  EXPECT_EQ(LotCodeValues::fromMap(Map{{"char_list", 987}}).charList, "987");
}

TEST(CodeRules, WrongKindsFailStrictlyAndFallBackLeniently) {
  // crc_length given as a string is the wrong kind. The lenient reader keeps the default 1 for it,
  // still takes group_length 5 and logs one line. The strict readers reject the whole block.
  const Value wrongCrc(Map{{"crc_length", "2"}, {"group_length", 5}});
  {
    LogCapture log;
    const LotCodeValues lot = LotCodeValues::fromMap(wrongCrc);
    EXPECT_EQ(lot.crcLength, 1);
    EXPECT_EQ(lot.groupLength, 5);
    EXPECT_EQ(log.lines.size(), 1u) << log.all();
  }
  EXPECT_FALSE(LotCodeValues::tryFromMap(wrongCrc));
  EXPECT_FALSE(CredentialValues::tryFromMap(wrongCrc));
  EXPECT_FALSE(NamingValues::tryFromMap(Map{{"prefix", 7}}));
  // A block that is not a map at all.
  EXPECT_FALSE(NamingValues::tryFromMap(Value("rules")));
  // For a block that is not a map, the lenient reader returns all defaults and logs one line.
  LogCapture log;
  EXPECT_EQ(NamingValues::fromMap(Value("rules")), NamingValues{});
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(CodeRules, WrittenInTheEventDefinitionOrder) {
  // pattern is set here, but toMap leaves it out, so the block read back has an empty pattern.
  const NamingValues naming{"m", 6, 2, 3, "_", "pattern is never sent"};
  const Map namingMap = naming.toMap();
  // The key order differs from the field order: crc_length is written last.
  EXPECT_EQ(keysOf(namingMap), (std::vector<std::string>{"prefix", "counter_width", "group_length",
                                                         "group_separator", "crc_length"}));
  EXPECT_EQ(namingMap.get("counter_width"), Value(6));
  EXPECT_EQ(namingMap.get("crc_length"), Value(2));
  EXPECT_EQ(NamingValues::fromMap(namingMap), (NamingValues{"m", 6, 2, 3, "_", ""}));

  // Credential and lot-code blocks share the same five keys in the same order.
  const std::vector<std::string> codeKeys{"char_list", "final_length", "crc_length", "group_length",
                                          "group_separator"};
  CredentialValues credential;
  credential.charList = "XYZ";
  credential.finalLength = 8;
  EXPECT_EQ(keysOf(credential.toMap()), codeKeys);
  EXPECT_EQ(credential.toMap().get("char_list"), Value("XYZ"));
  EXPECT_EQ(credential.toMap().get("final_length"), Value(8));
  EXPECT_EQ(keysOf(LotCodeValues{}.toMap()), codeKeys);
  EXPECT_EQ(LotCodeValues::fromMap(LotCodeValues{}.toMap()), LotCodeValues{});
}

TEST(LotCode, TextMapAndStatusForms) {
  // kActive is written as status 1 under "s". A default LotCode reads as "null" and has a null
  // code in its JSON, with its status still 1.
  const LotCode active{"Ab3d-XyZ9", LotCode::kActive};
  EXPECT_EQ(active.toString(), "Ab3d-XyZ9");
  EXPECT_EQ(LotCode{}.toString(), "null");
  EXPECT_EQ(active.toJson(), (Map{{"c", "Ab3d-XyZ9"}, {"s", 1}}));
  EXPECT_EQ(keysOf(active.toJson()), (std::vector<std::string>{"c", "s"}));
  EXPECT_EQ(LotCode{}.toJson(), (Map{{"c", nullptr}, {"s", 1}}));

  struct Case {
    int status;
    const char* text;
  };
  // Only statuses 0, 1 and 2 have a text; any other value, negative included, gives an empty text.
  const Case cases[] = {{0, "gelöscht"}, {1, "aktiv"}, {2, "verwendet"}, {3, ""}, {-1, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ((LotCode{"x", c.status}.statusText()), c.text) << c.status;
  }
}

TEST(LotCode, StoreRecordForm) {
  // The record form is a two-element list of code and status; kUsed is 2.
  const LotCode used{"Ab3d-XyZ9", LotCode::kUsed};
  EXPECT_EQ(used.toRecord(), Value(List{"Ab3d-XyZ9", 2}));
  EXPECT_EQ(LotCode::fromRecord(used.toRecord()), used);
  EXPECT_EQ(LotCode::fromRecord(LotCode{}.toRecord()), LotCode{});
  // fromRecord also accepts a map keyed "0" and "1", and a one-element list, whose status then
  // defaults to active (1).
  EXPECT_EQ(LotCode::fromRecord(Map{{"0", "k"}, {"1", 0}}), (LotCode{"k", 0}));
  EXPECT_EQ(LotCode::fromRecord(List{"k"}), (LotCode{"k", 1}));

  // Rejected: no value, a bare string, an empty list, a code that is not text, a status given as
  // text, and a map without key "0".
  for (const Value& broken : {Value(), Value("k"), Value(List{}), Value(List{1, 1}),
                              Value(List{"k", "1"}), Value(Map{{"1", 1}})}) {
    EXPECT_EQ(LotCode::fromRecord(broken), std::nullopt) << broken.toText();
  }
}

}  // namespace
}  // namespace vorlix

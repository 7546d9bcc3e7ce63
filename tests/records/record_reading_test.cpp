/*
 * Checks how records are read from YAML maps: Voting, VotingOption, VotingEvent and Group through
 * their fromMap functions, and updateFromMap on an existing event. The tests pin the defaults for
 * missing keys, the trimming of texts, and which malformed values fail a whole record versus being
 * skipped or replaced by a default. They also check the warning logged when event client data
 * cannot be read. LogCapture collects the log for those checks, and BerlinTime is held in the
 * tests that compare local date-times.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "objects/client_data.h"
#include "objects/group.h"
#include "objects/voting.h"
#include "objects/voting_count.h"
#include "objects/voting_event.h"
#include "objects/voting_option.h"
#include "records/records_helpers.h"
#include "support/log_capture.h"
#include "utils/log.h"

namespace vorlix {
namespace {

using test::LogCapture;
using test::yamlValue;

TEST(VotingReading, DefaultsForMissingKeys) {
  // Only the id is given, and it is trimmed. name defaults to an empty text while title, status
  // and type get "n.a". That status shows the idle text and that type the title n/a.
  auto voting = Voting::fromMap(yamlValue("id: ' v1 '\n"));
  ASSERT_TRUE(voting);
  EXPECT_EQ(voting->id, "v1");
  EXPECT_EQ(voting->name, "");
  EXPECT_EQ(voting->title, "n.a");
  EXPECT_EQ(voting->status, "n.a");
  EXPECT_EQ(voting->type, "n.a");
  EXPECT_EQ(voting->statusText(), "vorbereitet");
  EXPECT_EQ(voting->typeTitle(), "n/a");
  EXPECT_FALSE(voting->periodStart);
  EXPECT_TRUE(voting->options.empty());
  EXPECT_EQ(voting->votingResult, VotingResult());
}

TEST(VotingReading, ReadsEveryField) {
  test::BerlinTime berlin;
  auto voting = Voting::fromMap(yamlValue(R"(id: "17"
name: "  wahl_1 "
title: Vorstand
status: open
type: multiple-choice-2
period_start: 2024-03-05 14:07
period_end: 2024-03-06T10:00:00Z
created_on: 20240301
client_data: "short-description: kurz\nlink-url: https://example.org\n"
options:
  - id: 0
    name: " Ja "
    client_data: "description: lang"
  - name: ohne id
  - id: 2
  - id: 3
    name: 7
  - id: 4
    name: Nein
admins:
  - a1
  - [nested]
  - a2
voting_result:
  participants: 3
)"));
  ASSERT_TRUE(voting);
  EXPECT_EQ(voting->id, "17");
  EXPECT_EQ(voting->name, "wahl_1");
  EXPECT_EQ(voting->statusText(), "aktiv");
  EXPECT_EQ(voting->periodStart, localDateTime(2024, 3, 5, 14, 7));
  // 10:00 UTC appears as 11:00 because Berlin is one hour ahead of UTC in early March.
  EXPECT_EQ(voting->periodEnd, localDateTime(2024, 3, 6, 11, 0));
  EXPECT_EQ(voting->clientData.shortDescription, "kurz");
  EXPECT_EQ(voting->clientData.linkUrl, "https://example.org");
  // Options without a name or with a name of the wrong kind are skipped.
  ASSERT_EQ(voting->options.size(), 3u);
  EXPECT_EQ(voting->options[0].id, "0");
  EXPECT_EQ(voting->options[0].name, "Ja");
  EXPECT_EQ(voting->options[0].clientData.description, "lang");
  // Options read from a record start with edit false.
  EXPECT_FALSE(voting->options[0].edit);
  // "ohne id" is kept with an empty id. "id: 2" has no name and "id: 3" has a number as name, so
  // both are dropped and "Nein" becomes the third option.
  EXPECT_EQ(voting->options[1].id, "");
  EXPECT_EQ(voting->options[2].name, "Nein");
  // Each option read gets its own localKey.
  EXPECT_NE(voting->options[0].localKey, voting->options[2].localKey);
  // The nested list is skipped while the texts around it are kept. For an event, one wrong element
  // empties the whole admins list instead.
  EXPECT_EQ(voting->admins, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(voting->votingResult.participants, 3);
}

TEST(VotingOptionReading, LocalKeyIsATimeBasedUuid) {
  VotingOption option;
  ASSERT_EQ(option.localKey.size(), 36u);
  // In the hyphenated UUID layout, position 14 holds the version digit, and '1' marks a time-based
  // UUID.
  EXPECT_EQ(option.localKey[14], '1');  // version 1
  EXPECT_NE(VotingOption().localKey, option.localKey);
}

struct FailureCase {
  const char* name;
  // Pairs a reader with its YAML so that failing and readable inputs share one table shape.
  std::function<bool(const Value&)> read;  // true when the record was read
  const char* yaml;
};

bool readsVoting(const Value& v) { return Voting::fromMap(v).has_value(); }
// The event reader also needs the server URL, which it stores on the event.
bool readsEvent(const Value& v) { return VotingEvent::fromMap(v, "https://s").has_value(); }

// A value of the wrong kind or an unreadable date fails the whole record and
// reaches the caller; the same keys with values of the right kind read.
TEST(RecordReading, FailuresReachTheCaller) {
  // created_on and created_by are not among the fields asserted on elsewhere, yet a value of the
  // wrong kind there still fails the read.
  const FailureCase failing[] = {
      {"voting: number where a text is expected", readsVoting, "id: v\ntitle: 5\n"},
      {"voting: list where a text is expected", readsVoting, "id: v\ntype: [a]\n"},
      {"voting: unreadable date", readsVoting, "id: v\nperiod_start: morgen\n"},
      {"voting: unreadable date that is only checked", readsVoting, "id: v\ncreated_on: x\n"},
      {"voting: text that is only checked", readsVoting, "id: v\ncreated_by: 1\n"},
      {"voting: client data of the wrong kind", readsVoting,
       "id: v\nclient_data: \"short-description: 5\"\n"},
      {"voting: client data that is a number", readsVoting, "id: v\nclient_data: 5\n"},
      {"voting: vote key that is no integer", readsVoting,
       "id: v\nvoting_result:\n  options:\n    '17':\n      'vote:ja': 2\n"},
      {"voting: result count that is a text", readsVoting,
       "id: v\nvoting_result:\n  options:\n    '17':\n      '1': zwei\n"},
      {"voting: not a map", readsVoting, "- a\n"},
      {"event: no id", readsEvent, "name: x\n"},
      {"event: id that is a number", readsEvent, "id: 5\n"},
      {"event: text where an integer is expected", readsEvent, "id: g/e\nestimated_turnout: '5'\n"},
      {"event: decimal where an integer is expected", readsEvent,
       "id: g/e\nestimated_turnout: 5.0\n"},
      {"event: unreadable date", readsEvent, "id: g/e\ndate: 2024-02-30\n"},
      {"event: modified_by of the wrong kind", readsEvent, "id: g/e\nmodified_by: [x]\n"},
      {"event: rules block that is a text", readsEvent, "id: g/e\nnaming_rules: p\n"},
      {"event: rule of the wrong kind", readsEvent,
       "id: g/e\nlot_code_rules:\n  final_length: lang\n"},
      {"event: voting count that is a text", readsEvent, "id: g/e\nvoting_count:\n  open: x\n"},
      {"event: open voting that fails", readsEvent, "id: g/e\nopen_votings:\n  - title: 1\n"},
  };
  for (const auto& c : failing) {
    EXPECT_FALSE(c.read(yamlValue(c.yaml))) << c.name;
  }
  // These inputs carry the same kinds of keys in tolerated shapes. A voting treats client data
  // given as a map, or as unreadable YAML, as empty, while wrongly typed values inside readable
  // client data YAML fail it. An event falls back to default client data in that case.
  const FailureCase reading[] = {
      {"voting: dates as date, date-time and integer", readsVoting,
       "id: v\nperiod_start: 2024-03-05\nperiod_end: 2024-03-05T10:00+01:00\n"
       "created_on: 20240305\n"},
      {"voting: client data as a map counts as empty", readsVoting,
       "id: v\nclient_data:\n  short-description: 5\n"},
      {"voting: unreadable client data YAML counts as empty", readsVoting,
       "id: v\nclient_data: \"a: [\"\n"},
      {"voting: options and admins that are no lists are ignored", readsVoting,
       "id: v\noptions: keine\nadmins: 3\n"},
      {"event: flags of any kind", readsEvent, "id: g/e\nlot_codes: 'true'\npaper_lots: [1]\n"},
      {"event: client data of the wrong kind falls back", readsEvent,
       "id: g/e\nclient_data: \"description: [1]\"\n"},
      {"event: null values give defaults", readsEvent,
       "id: g/e\nname:\nestimated_turnout:\nnaming_rules:\ndate:\n"},
  };
  for (const auto& c : reading) {
    EXPECT_TRUE(c.read(yamlValue(c.yaml))) << c.name;
  }
}

TEST(RecordReading, FlagsAcceptTrueAndTheIntegerOne) {
  // Only a boolean true or the integer 1 sets a flag. Quoted 'true', 2, 0 and an empty value give
  // false without failing the read.
  const std::pair<const char*, bool> cases[] = {
      {"true", true},    {"1", true},  {"false", false}, {"2", false},
      {"'true'", false}, {"0", false}, {"", false},
  };
  for (const auto& [value, expected] : cases) {
    auto event = VotingEvent::fromMap(yamlValue(std::string("id: g/e\nadministrable: ") + value),
                                      "https://s");
    ASSERT_TRUE(event) << value;
    EXPECT_EQ(event->administrable, expected) << value;
  }
}

TEST(EventReading, NewRecordAndDefaults) {
  VotingEvent fresh;
  // A new event expects an estimated turnout of -1 and a date of now, whereas an event read from a
  // map has 0 and no date.
  EXPECT_EQ(fresh.estimatedTurnout, -1);
  ASSERT_TRUE(fresh.date);
  EXPECT_LT(std::chrono::abs(dateTimeNow() - *fresh.date), std::chrono::seconds(5));

  // The id is trimmed, and serverUrl comes from the second argument, not from the map.
  auto event = VotingEvent::fromMap(yamlValue("id: ' g1/e7 '\n"), "https://vote.example");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->eventId, "g1/e7");
  EXPECT_EQ(event->serverUrl, "https://vote.example");
  EXPECT_EQ(event->estimatedTurnout, 0);
  EXPECT_FALSE(event->date);
  EXPECT_FALSE(event->lotCodes);
  EXPECT_EQ(event->namingValues, NamingValues());
  EXPECT_EQ(event->lotCodeValues, LotCodeValues());
  EXPECT_EQ(event->credentialValues, CredentialValues());
  EXPECT_EQ(event->votingCount, VotingCount());
  EXPECT_EQ(event->clientData, ClientData());
  EXPECT_TRUE(event->votings.empty());
}

TEST(EventReading, ReadsEveryField) {
  test::BerlinTime berlin;
  LogCapture log;
  auto event = VotingEvent::fromMap(yamlValue(R"(id: g1/e7
name: " Versammlung "
date: 2024-03-05
administrable: 1
lot_codes: true
paper_lots: false
estimated_turnout: 120
lot_code_deposited: true
naming_rules:
  prefix: m
  crc_length: 2
lot_code_rules:
  final_length: 12
credential_rules:
  char_list: 123
voting_count:
  idle: 1
  finished: 4
open_votings:
  - id: a
    status: open
  - id: b
    status: open
client_data: "short-description: kurz\nvoting-sort-order:\n  - b\n  - 5\n"
admins: [x1, x2]
)"),
                                    "https://s");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->name, "Versammlung");
  EXPECT_EQ(event->date, localDateTime(2024, 3, 5));
  EXPECT_TRUE(event->administrable);
  EXPECT_TRUE(event->lotCodes);
  EXPECT_EQ(event->estimatedTurnout, 120);
  EXPECT_EQ(event->namingValues.prefix, "m");
  EXPECT_EQ(event->namingValues.crcLength, 2);
  // counterWidth is not in the YAML, so 4 is its default.
  EXPECT_EQ(event->namingValues.counterWidth, 4);
  EXPECT_EQ(event->lotCodeValues.finalLength, 12);
  // The integer 123 is read as the text "123".
  EXPECT_EQ(event->credentialValues.charList, "123");
  // The counts are listed in field order: idle is 1, finished is fourth at 4, and the two counts
  // not given are 0.
  EXPECT_EQ(event->votingCount, (VotingCount{1, 0, 0, 4}));
  ASSERT_EQ(event->votings.size(), 2u);
  EXPECT_EQ(event->votings[1].id, "b");
  EXPECT_EQ(event->clientData.shortDescription, "kurz");
  // The sort order entry 5 is read as the text "5".
  EXPECT_EQ(event->clientData.votingSortOrder, (std::vector<std::string>{"b", "5"}));
  EXPECT_EQ(event->admins, (std::vector<std::string>{"x1", "x2"}));
  EXPECT_TRUE(log.contains("openVotings: "));
}

TEST(EventReading, ClientDataFailureFallsBackWithAWarning) {
  LogCapture log;
  auto event = VotingEvent::fromMap(yamlValue("id: g/e\nclient_data: \"short-description: [x]\"\n"),
                                    "https://s");
  ASSERT_TRUE(event);
  EXPECT_EQ(event->clientData, ClientData());
  // Reading falls back to a default ClientData and logs this line instead of failing the event.
  EXPECT_TRUE(log.contains("=> Setting clientData = ClientData()"));
}

TEST(EventReading, AdminsOnlyFromAListOfTexts) {
  // One non-text element clears the whole list, and a single text is not a list.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"admins: [a, ' b ']", {"a", "b"}},
      {"admins: [a, 5]", {}},
      {"admins: a", {}},
  };
  for (const auto& [yaml, expected] : cases) {
    auto event = VotingEvent::fromMap(yamlValue(std::string("id: g/e\n") + yaml), "https://s");
    ASSERT_TRUE(event) << yaml;
    EXPECT_EQ(event->admins, expected) << yaml;
  }
}

TEST(EventReading, UpdateKeepsTheIdAndFailsWithoutChanges) {
  auto event = VotingEvent::fromMap(yamlValue("id: g/e\nname: alt\nadmins: [a]\n"), "https://s");
  ASSERT_TRUE(event);
  // The update takes the new name but keeps the event's own id, and it adds only the admin not
  // already listed.
  ASSERT_TRUE(event->updateFromMap(yamlValue("id: other\nname: neu\nadmins: [a, b]\n")));
  EXPECT_EQ(event->eventId, "g/e");
  EXPECT_EQ(event->name, "neu");
  // A refresh does not repeat the administrators already listed.
  EXPECT_EQ(event->admins, (std::vector<std::string>{"a", "b"}));

  const VotingEvent before = *event;
  std::string error;
  // A failed update leaves every field as it was, even the readable name that precedes the bad
  // value, and names the failing key in the error.
  EXPECT_FALSE(event->updateFromMap(yamlValue("name: x\nestimated_turnout: viele\n"), &error));
  EXPECT_NE(error.find("estimated_turnout"), std::string::npos);
  EXPECT_EQ(event->name, before.name);
  EXPECT_EQ(event->estimatedTurnout, before.estimatedTurnout);
}

TEST(GroupReading, Defaults) {
  auto group = Group::fromMap(yamlValue("id: g1\n"));
  ASSERT_TRUE(group);
  // A group without a name gets "n.a.", with a trailing dot, and is not administrable. The name is
  // trimmed, the integer 1 sets administrable, and a name of the wrong kind fails the read.
  EXPECT_EQ(*group, (Group{"g1", "n.a.", false}));
  group = Group::fromMap(yamlValue("id: g2\nname: ' Verein '\nadministrable: 1\n"));
  ASSERT_TRUE(group);
  EXPECT_EQ(*group, (Group{"g2", "Verein", true}));
  EXPECT_FALSE(Group::fromMap(yamlValue("id: g3\nname: [x]\n")));
}

}  // namespace
}  // namespace vorlix

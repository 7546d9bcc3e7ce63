/*
 * Checks how the voting records behave once they exist. It covers how a VotingResult parses its
 * option and vote keys and derives per-option figures, and how VotingType and Voting turn type and
 * status strings into titles, icons and choice limits. It also covers how the three setVote
 * methods fill a ballot, and how VotingEvent reorders its votings by the client data's sort order.
 * Finally it tests how ClientData text, Voting hashes, export files and event store names are
 * written or read. Records are built directly or from YAML text through test::yamlValue, and most
 * tests are tables whose failing case is named in the assertion message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/client_data.h"
#include "objects/voting.h"
#include "objects/voting_event.h"
#include "objects/voting_result.h"
#include "objects/voting_status_enum.h"
#include "objects/voting_type.h"
#include "records/records_helpers.h"
#include "utils/crypt/base64.h"
#include "utils/yaml_converter.h"

namespace vorlix {
namespace {

using test::yamlValue;

// Used only for YAML that must parse. A failed read is reported together with its text and becomes
// an empty VotingResult, so the assertions that follow fail on values instead of dereferencing an
// empty optional.
VotingResult readResult(const std::string& yaml) {
  auto result = VotingResult::fromMap(yamlValue(yaml));
  EXPECT_TRUE(result) << yaml;
  return result.value_or(VotingResult());
}

TEST(VotingResultReading, OptionAndVoteKeysMayCarryPrefixes) {
  // Only the part after the last colon counts as the key. So "option:17", "'17'" and "a:b:17" all
  // name option "17", and "vote:-1" and "-1" both name vote -1. Vote entries keep the order they
  // are written in.
  const char* cases[] = {
      "options:\n  option:17:\n    vote:1: 4\n    vote:-1: 2\n",
      "options:\n  '17':\n    '1': 4\n    '-1': 2\n",
      "options:\n  a:b:17:\n    x:1: 4\n    -1: 2\n",
  };
  for (const char* yaml : cases) {
    const VotingResult result = readResult(yaml);
    ASSERT_EQ(result.options.size(), 1u) << yaml;
    ASSERT_TRUE(result.options.contains("17")) << yaml;
    EXPECT_EQ(result.options.at("17"), (std::vector<VoteResult>{{1, 4}, {-1, 2}})) << yaml;
  }
}

TEST(VotingResultReading, CountsAndMissingOptions) {
  // An options value that is not a map gives no options instead of failing the read.
  VotingResult result = readResult("participants: 9\ninvalid: 1\noptions: none\n");
  EXPECT_EQ(result.participants, 9);
  EXPECT_EQ(result.invalid, 1);
  EXPECT_TRUE(result.options.empty());
  // Two keys that name the same option add up instead of one dropping the other.
  result = readResult("options:\n  '3':\n    '1': 2\n  option:3:\n    '0': 5\n");
  EXPECT_EQ(result.options.at("3"), (std::vector<VoteResult>{{1, 2}, {0, 5}}));
}

TEST(VotingResultFigures, PerOption) {
  const VotingResult result = readResult(R"(options:
  a:
    '2': 3
    '1': 1
    '-100': 5
  b:
    '-100': 4
  c:
    '1': 7
    '0': 9
  d: {}
)");
  struct Case {
    const char* option;
    int64_t count;
    int64_t highest;
    std::optional<double> resistance;
  };
  // Traced for c: (1*7 + 0*9) / (7 + 9) = 7/16 = 0.4375. Option b holds only abstentions and
  // option d holds no votes, so neither has a resistance. An option the result does not know gives
  // 0.0, not an empty optional.
  const Case cases[] = {
      {"a", 9, 5, 1.75},  // (2*3 + 1*1) / (3 + 1); abstentions left out
      {"b", 4, 4, std::nullopt}, {"c", 16, 9, 0.4375},
      {"d", 0, 0, std::nullopt}, {"missing", 0, 0, 0.0},
  };
  for (const auto& c : cases) {
    // votingsCount adds every count, abstentions included, so a gives 3 + 1 + 5 = 9.
    // highestConsensusCount is the largest single count, so a gives max(3, 1, 5) = 5, again
    // including the abstention.
    EXPECT_EQ(result.votingsCount(c.option), c.count) << c.option;
    EXPECT_EQ(result.highestConsensusCount(c.option), c.highest) << c.option;
    EXPECT_EQ(result.resistance(c.option), c.resistance) << c.option;
  }
  // valueByVote returns the count stored for one vote value, and 0 when either the vote value or
  // the option is unknown.
  EXPECT_EQ(result.valueByVote("a", -100), 5);
  EXPECT_EQ(result.valueByVote("a", 7), 0);
  EXPECT_EQ(result.valueByVote("missing", 1), 0);
  // First vote values: a 3, b 4, c 7, d none.
  EXPECT_EQ(result.highestOptionCount(), 7);
  // A result with no options has 0 as its highest option count.
  EXPECT_EQ(VotingResult().highestOptionCount(), 0);
}

TEST(VotingTypeOps, TitlesAndCounts) {
  struct Case {
    std::optional<std::string> type;
    const char* title;
    bool multiple;
    int count;
    bool consensus;
  };
  // Titles come from the list of known types, so "multiple-choice-12" is titled n/a although its
  // count reads as 12. The count is the integer after "multiple-choice-", with "all" read as 9999.
  // An unreadable suffix and every type that is not multiple choice give -1.
  const Case cases[] = {
      {"yes-no-rating", "Ja-Nein Abstimmung", false, -1, false},
      {"consensus-10", "Konsensierung (10 Punkte)", false, -1, true},
      {"single-choice", "Single Choice", false, -1, false},
      {"multiple-choice-3", "Multiple Choice (3)", true, 3, false},
      {"multiple-choice-all", "Multiple Choice (alle)", true, 9999, false},
      {"multiple-choice-drei", "n/a", true, -1, false},
      {"multiple-choice-", "n/a", true, -1, false},
      {"multiple-choice-12", "n/a", true, 12, false},
      {"n.a", "n/a", false, -1, false},
      {std::nullopt, "null", false, -1, false},
  };
  for (const auto& c : cases) {
    const std::string type = c.type.value_or("");
    EXPECT_EQ(VotingType::title(c.type), c.title) << type;
    EXPECT_EQ(VotingType::isMultipleChoice(type), c.multiple) << type;
    EXPECT_EQ(VotingType::getMultipleChoiceCountFromType(type), c.count) << type;
    EXPECT_EQ(VotingType::isConsensus(type), c.consensus) << type;
  }
  // types() lists nine type strings.
  EXPECT_EQ(VotingType::types().size(), 9u);
}

TEST(VotingPresentation, StatusTextsAndIcons) {
  using Symbol = VotingStatusIcon::Symbol;
  using Tint = VotingStatusIcon::Tint;
  struct Case {
    const char* status;
    const char* text;
    VotingStatusIcon icon;
  };
  // An unknown status shares the idle text but gets its own icon.
  const Case cases[] = {
      {"open", "aktiv", {Symbol::stopCircleOutlined, Tint::red}},
      {"closed", "beendet", {Symbol::checkCircleOutlined, Tint::green}},
      {"finished", "ausgezählt", {Symbol::barChartOutlined, Tint::green}},
      {"idle", "vorbereitet", {Symbol::playCircleFilled, Tint::grey}},
      {"n.a", "vorbereitet", {Symbol::deviceUnknown, Tint::grey}},
  };
  for (const auto& c : cases) {
    Voting voting;
    voting.status = c.status;
    EXPECT_EQ(voting.statusText(), c.text) << c.status;
    EXPECT_EQ(voting.statusIcon(), c.icon) << c.status;
  }
  // votingStatusText writes the enum's qualified name, and votingStatusFromName gives an empty
  // optional for a name it does not know.
  EXPECT_EQ(votingStatusText(VotingStatusEnum::all), "VotingStatusEnum.all");
  EXPECT_EQ(votingStatusFromName("finished"), VotingStatusEnum::finished);
  EXPECT_FALSE(votingStatusFromName("n.a"));
}

TEST(Ballot, MultipleChoiceRespectsTheLimit) {
  Voting voting;
  voting.type = "multiple-choice-2";
  // Each chosen option is stored with value 1. With a limit of 2, the third choice is refused and
  // the ballot is left as it was.
  EXPECT_TRUE(voting.setVoteMulti("a", true));
  EXPECT_TRUE(voting.setVoteMulti("b", true));
  EXPECT_FALSE(voting.setVoteMulti("c", true));
  EXPECT_EQ(voting.votes, (std::vector<Vote>{{"a", 1}, {"b", 1}}));
  // Choosing an option again keeps it once on the ballot.
  EXPECT_TRUE(voting.setVoteMulti("a", true));
  EXPECT_EQ(voting.votes.size(), 2u);
  // Removing an option that is not on the ballot still succeeds. Removing "a" frees a slot, so "c"
  // then fits and is appended after "b".
  EXPECT_TRUE(voting.setVoteMulti("never-chosen", false));
  EXPECT_TRUE(voting.setVoteMulti("a", false));
  EXPECT_TRUE(voting.setVoteMulti("c", true));
  EXPECT_EQ(voting.votes, (std::vector<Vote>{{"b", 1}, {"c", 1}}));
  // vote() returns a pointer to the ballot entry, or nullptr when the option is not on the ballot.
  ASSERT_NE(voting.vote("c"), nullptr);
  EXPECT_EQ(voting.vote("a"), nullptr);

  // A type without a choice count allows no choice at all.
  Voting single;
  single.type = "single-choice";
  // single-choice has a choice count of -1, so even the first multiple-choice pick is refused.
  EXPECT_FALSE(single.setVoteMulti("a", true));
  EXPECT_TRUE(single.votes.empty());
}

TEST(Ballot, SingleAndValuedVotes) {
  Voting voting;
  // setVoteValued overwrites an option already on the ballot in place, so "a" keeps the first
  // position with its new value 0. An abstention is stored as -100.
  voting.setVoteValued("a", 3);
  voting.setVoteValued("b", Vote::kAbstention);
  voting.setVoteValued("a", 0);
  EXPECT_EQ(voting.votes, (std::vector<Vote>{{"a", 0}, {"b", -100}}));
  // setVoteSingle replaces the whole ballot with one entry of value 1.
  voting.setVoteSingle("c");
  EXPECT_EQ(voting.votes, (std::vector<Vote>{{"c", 1}}));

  // Choosing again the option already on the ballot, by the ballot's own id
  // (a 36-character UUID, too long to live inside the string object).
  const std::string uuid = "5b0c6a0e-9a51-4c3e-8f1d-2e7b9c4d1a66";
  voting.setVoteSingle(uuid);
  // The argument refers to the id stored inside the very ballot that the call replaces.
  // setVoteSingle therefore has to take the value before clearing the ballot, and the ballot must
  // still end as the UUID with value 1.
  voting.setVoteSingle(voting.votes.front().id);
  EXPECT_EQ(voting.votes, (std::vector<Vote>{{uuid, 1}}));
}

std::vector<std::string> idsOf(const std::vector<Voting>& votings) {
  std::vector<std::string> ids;
  for (const auto& voting : votings) ids.push_back(voting.id.value_or("<none>"));
  return ids;
}

// Whatever the sort order holds, every voting stays exactly once, the named
// ones first in the order of their first mention.
TEST(VotingSortOrder, TerminatesAndKeepsEveryVotingOnce) {
  using Ids = std::vector<std::string>;
  struct Case {
    const char* name;
    Ids received;
    Ids sortOrder;
    Ids expected;
  };
  // Traced for the third case: X and Y match no voting and are skipped, B moves first, and A and C
  // follow in received order. The resulting order also replaces the stored sort order, which the
  // second assertion in the loop checks.
  const Case cases[] = {
      {"partial order", {"A", "B", "C"}, {"C", "A"}, {"C", "A", "B"}},
      {"empty order keeps received order", {"A", "B", "C"}, {}, {"A", "B", "C"}},
      {"unknown ids are passed over", {"A", "B", "C"}, {"X", "B", "Y"}, {"B", "A", "C"}},
      {"repeated ids count at their first mention",
       {"A", "B", "C"},
       {"C", "A", "C", "A", "B"},
       {"C", "A", "B"}},
      {"cycle-like repetition", {"A", "B"}, {"B", "A", "B", "A", "B"}, {"B", "A"}},
      {"votings sharing an id stay together", {"A", "B", "A"}, {"A"}, {"A", "A", "B"}},
      {"order longer than the list", {"A"}, {"A", "B", "C", "D"}, {"A"}},
  };
  for (const auto& c : cases) {
    VotingEvent event;
    for (const auto& id : c.received) {
      Voting voting;
      voting.id = id;
      event.votings.push_back(voting);
    }
    event.clientData.votingSortOrder = c.sortOrder;
    event.sortVotings();
    EXPECT_EQ(idsOf(event.votings), c.expected) << c.name;
    EXPECT_EQ(event.clientData.votingSortOrder, c.expected) << c.name;
  }

  // With no votings to sort, the stored sort order is left unchanged instead of being emptied.
  VotingEvent empty;
  empty.clientData.votingSortOrder = {"A"};
  empty.sortVotings();
  EXPECT_EQ(empty.clientData.votingSortOrder, (Ids{"A"}));
}

TEST(ClientDataText, WritesTheKeysInOrder) {
  ClientData data;
  data.shortDescription = " kurz ";
  data.description = "Zeile 1\nZeile 2\n";
  data.image = "";
  data.thumb = "thumb.png";
  data.linkUrl = " https://example.org ";
  data.votingSortOrder = {"v1", "2"};
  // Values are trimmed and the empty image is left out. The two-line description becomes a "|-"
  // block without its final line break, and "2" is quoted so it reads back as text. data-rev: 1
  // closes the text.
  EXPECT_EQ(data.toYaml(),
            "short-description: kurz\n"
            "description: |-\n"
            "  Zeile 1\n"
            "  Zeile 2\n"
            "thumb: thumb.png\n"
            "link-url: https://example.org\n"
            "voting-sort-order:\n"
            "  - v1\n"
            "  - \"2\"\n"
            "data-rev: 1\n");
  data.linkName = "Mehr";
  // Round trip after adding linkName: the image that was written as nothing comes back absent, not
  // as an empty text.
  auto back = ClientData::fromYaml(Value(data.toYaml()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->linkName, "Mehr");
  EXPECT_EQ(back->shortDescription, "kurz");
  EXPECT_EQ(back->description, "Zeile 1\nZeile 2");
  EXPECT_EQ(back->thumb, "thumb.png");
  EXPECT_FALSE(back->image);
  EXPECT_EQ(back->votingSortOrder, data.votingSortOrder);

  // Even a default ClientData writes these four keys, with empty values, plus data-rev.
  EXPECT_EQ(ClientData().toYaml(),
            "short-description:\ndescription:\nlink-url:\nvoting-sort-order:\ndata-rev: 1\n");
  // A map given where YAML text is expected reads as a default ClientData.
  EXPECT_EQ(ClientData::fromYaml(yamlValue("a:\n  short-description: x\n").asMap().get("a")),
            ClientData());
}

Voting sampleVoting() {
  Voting voting;
  voting.id = "17";
  voting.name = "wahl";
  voting.title = "Vorstand";
  voting.type = "single-choice";
  // Sets every field the hash covers except periodEnd and the client data, so the edits below can
  // also add those.
  voting.periodStart = localDateTime(2024, 3, 5, 14, 7);
  VotingOption option;
  option.id = "0";
  option.name = "Ja";
  voting.options.push_back(option);
  return voting;
}

TEST(VotingHash, ChangesWithEveryEditableField) {
  const Voting base = sampleVoting();
  const std::string hash = base.hash();
  // The hash is base64 text of a 20-byte digest.
  auto digest = base64Decode(hash);
  ASSERT_TRUE(digest);
  EXPECT_EQ(digest->size(), 20u);  // SHA-1
  // Not part of the content: id, status, ballot, result, an option's row key.
  Voting same = base;
  same.id = "18";
  same.status = "open";
  same.setVoteSingle("0");
  same.options[0].localKey = "other";
  EXPECT_EQ(same.hash(), hash);

  // Each edit changes one content field, and every one must change the hash. This includes
  // clearing the type, adding an option and setting a periodEnd that was absent.
  std::vector<std::pair<const char*, std::function<void(Voting&)>>> edits = {
      {"name", [](Voting& v) { v.name = "wahl2"; }},
      {"title", [](Voting& v) { v.title = "Kasse"; }},
      {"type", [](Voting& v) { v.type.reset(); }},
      {"option name", [](Voting& v) { v.options[0].name = "Nein"; }},
      {"option client data", [](Voting& v) { v.options[0].clientData.linkUrl = "u"; }},
      {"option added", [](Voting& v) { v.options.push_back(VotingOption()); }},
      {"client data", [](Voting& v) { v.clientData.shortDescription = "s"; }},
      {"period start", [](Voting& v) { v.periodStart = localDateTime(2024, 3, 5, 14, 8); }},
      {"period end", [](Voting& v) { v.periodEnd = localDateTime(2024, 3, 6); }},
  };
  for (const auto& [name, edit] : edits) {
    Voting changed = base;
    edit(changed);
    EXPECT_NE(changed.hash(), hash) << name;
  }
}

TEST(VotingExportFile, ReadsVotingDataAndId) {
  test::BerlinTime berlin;
  const char* withId =
      "Message-Type: voting-definition\n"
      "Event-Id: g1/e7\n"
      "Voting-Id: \" 17 \"\n"
      "Voting-Data:\n"
      "  name: wahl\n"
      "  title: Vorstand\n"
      "  type: single-choice\n"
      "  period_start: 2024-03-05 14:07\n"
      "  period_end: null\n"
      "  options:\n"
      "    - id: \"0\"\n"
      "      name: Ja\n"
      "      client_data: |\n"
      "        short-description: kurz\n"
      "  client_data: |\n"
      "    link-url: https://example.org\n";
  // Voting fields sit under Voting-Data, and the id comes from the Voting-Id header, trimmed.
  // client_data values are YAML text that is parsed into ClientData.
  auto voting = Voting::fromYamlString(withId);
  ASSERT_TRUE(voting);
  EXPECT_EQ(voting->id, "17");
  EXPECT_EQ(voting->title, "Vorstand");
  EXPECT_EQ(voting->periodStart, localDateTime(2024, 3, 5, 14, 7));
  EXPECT_FALSE(voting->periodEnd);
  ASSERT_EQ(voting->options.size(), 1u);
  EXPECT_EQ(voting->options[0].clientData.shortDescription, "kurz");
  EXPECT_EQ(voting->clientData.linkUrl, "https://example.org");

  // Without a Voting-Id header the voting still reads, just without an id.
  auto withoutId = Voting::fromYamlString("Voting-Data:\n  title: x\n");
  ASSERT_TRUE(withoutId);
  EXPECT_FALSE(withoutId->id);

  // Rejected inputs are: empty text, headers without Voting-Data, a list, broken YAML, Voting-Data
  // whose title is of the wrong kind, and Voting-Data that is text instead of a map.
  const char* notVotings[] = {
      "",       "Message-Type: voting-definition\n", "- a\n- b\n",
      "a: [\n", "Voting-Data:\n  title: [x]\n",      "Voting-Data: text\n",
  };
  for (const char* text : notVotings) EXPECT_FALSE(Voting::fromYamlString(text)) << text;
}

TEST(EventStoreNames, SanitiseServerAndEventId) {
  struct Case {
    const char* url;
    const char* eventId;
    const char* lotCodes;
  };
  const Case cases[] = {
      {"https://host/x_y", "e 1", "Event-host-x-y-e-1-LotCodes"},
      {"https://vote.example.org/api/", "g1/e7", "Event-vote.example.org-api--g1-e7-LotCodes"},
      {"http://h:8443", "../a", "Event-http---h-8443-..-a-LotCodes"},
  };
  for (const auto& c : cases) {
    VotingEvent event;
    event.serverUrl = c.url;
    event.eventId = c.eventId;
    EXPECT_EQ(event.eventBoxLotCodes(), c.lotCodes) << c.url;
    std::string participants = c.lotCodes;
    // The participants name is the lot-codes name with its final suffix swapped for
    // "Participants".
    participants.replace(participants.rfind("LotCodes"), 8, "Participants");
    EXPECT_EQ(event.eventBoxParticipants(), participants) << c.url;
  }
}

}  // namespace
}  // namespace vorlix

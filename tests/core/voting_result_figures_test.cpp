/*
 * Tests how the voting result screen turns a counted Voting into per-option figures, bar charts
 * and text lines, and how option descriptions become plain and linked text spans. A helper builds
 * a voting whose options get ids "1", "2", ... and count lists taken from a table, with 11
 * participants; each test then asks optionResult for the first option, or the controller for all
 * options, and compares fields. Counts are (value, count) pairs in which -100 stands for
 * abstention, as the "ENTHALTUNG" labels show. The cases cover three consensus scales, yes-no
 * rating, single and multiple choice, and an unknown type.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ui/voting_result/link_text.h"
#include "ui/voting_result/option_result.h"
#include "ui/voting_result/voting_result_controller.h"

namespace vorlix {
namespace {

using Counts = std::vector<VoteResult>;

}  // namespace

// Lets gtest print a TextSpan in failure messages as its quoted text, an arrow and its URL, or
// "(text)" when it has none.
void PrintTo(const TextSpan& span, std::ostream* out) {
  *out << '"' << span.text << "\" -> " << span.url.value_or("(text)");
}

namespace {

using Figure = OptionResult::Figure;

// Only id and name are set; every other field keeps its default.
VotingOption option(const std::string& id, const std::string& name) {
  VotingOption made;
  made.id = id;
  made.name = name;
  return made;
}

// A counted voting with one option per entry of counts, ids "1", "2", ...
Voting counted(const std::string& type, const std::vector<Counts>& counts) {
  // Each entry of counts becomes one option and its result list under the same id; participants is
  // fixed at 11 whatever the counts say.
  Voting voting;
  voting.type = type;
  voting.title = "Frage";
  for (size_t i = 0; i < counts.size(); ++i) {
    const std::string id = std::to_string(i + 1);
    voting.options.push_back(option(id, "Option " + id));
    voting.votingResult.options[id] = counts[i];
  }
  voting.votingResult.participants = 11;
  return voting;
}

// Heights in bar order, so a whole chart can be compared in one check.
std::vector<double> heights(const OptionResult& result) {
  std::vector<double> out;
  for (const auto& bar : result.bars) out.push_back(bar.height);
  return out;
}

// The mean leaves abstentions out and is written with a decimal comma; its rounded value picks the
// colour index of that value on the scale. Example: consensus-3 with 0×4, 1×2, 2×2 gives (0 + 2 +
// 4) / 8 = 0.75, shown "0,75", rounded to 1, which takes index 5.
TEST(VotingResultFiguresTest, MeanResistanceByType) {
  const struct {
    const char* name;
    const char* type;
    Counts counts;
    const char* meanText;
    int64_t colourIndex;
  } cases[] = {
      {"0.75 rounds to 1: yellow", "consensus-3", {{0, 4}, {1, 2}, {2, 2}, {-100, 3}}, "0,75", 5},
      {"1.75 rounds to 2: red", "consensus-3", {{2, 3}, {1, 1}, {-100, 5}}, "1,75", 10},
      {"a half goes up", "consensus-3", {{1, 1}, {2, 1}}, "1,5", 10},
      {"2.5 of five points", "consensus-5", {{2, 1}, {3, 1}}, "2,5", 7},
      {"9.5 of ten points", "consensus-10", {{9, 1}, {10, 1}, {-100, 4}}, "9,5", 10},
      {"whole mean keeps one decimal", "consensus-10", {{4, 2}}, "4,0", 4},
      {"option not in the result", "consensus-5", {}, "0,0", 0},
      // No mean exists: a neutral dash in grey, never a number.
      {"only abstentions", "consensus-3", {{-100, 11}}, "–", -100},
      {"only empty counts", "consensus-5", {{1, 0}, {-100, 2}}, "–", -100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Voting voting = counted(c.type, {c.counts});
    // Clearing the map makes the option absent from the result, which shows "0,0" with index 0,
    // unlike an entry holding only abstentions or zero counts, which shows a dash with index -100.
    if (c.counts.empty()) voting.votingResult.options.clear();
    const OptionResult result = optionResult(voting, voting.options.front()).value();
    EXPECT_EQ(result.figure, Figure::resistance);
    EXPECT_EQ(result.figureTitle, "Widerstand-Punkte");
    EXPECT_EQ(result.meanText, c.meanText);
    EXPECT_EQ(result.meanColourIndex, c.colourIndex);
  }
}

TEST(VotingResultFiguresTest, ConsensusOptionCountsAndBars) {
  const Voting voting = counted("consensus-3", {{{0, 4}, {1, 2}, {2, 2}, {-100, 3}}});
  const OptionResult result = optionResult(voting, voting.options.front()).value();
  // The votes line counts abstentions as well: 4 + 2 + 2 + 3 = 11.
  EXPECT_EQ(result.votesLine, "Stimmen: 11");
  EXPECT_EQ(result.abstentionsLine, "Enthaltungen: 3");
  ASSERT_EQ(result.bars.size(), 4u);
  // Heights are within 0.01 of 70 × count / 4, 4 being the largest count, yet the check below
  // keeps even the largest strictly under 70.
  const std::vector<double> expected = {70, 35, 35, 52.5};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(result.bars[i].height, expected[i], 0.01) << i;
    EXPECT_LT(result.bars[i].height, 70);
  }
  const int64_t values[] = {0, 1, 2, -100};
  const int64_t indices[] = {0, 5, 10, -100};
  const uint32_t colours[] = {0xFF00FF00, 0xFFFFFF00, 0xFFFF0000, 0xFF9E9E9E};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(result.bars[i].value, values[i]);
    EXPECT_TRUE(result.bars[i].round);
    EXPECT_EQ(result.bars[i].colourIndex, indices[i]);
    EXPECT_EQ(result.bars[i].colour.argb(), colours[i]);
  }
  // The description lists "value: count" in bar order, with abstention named instead of -100.
  EXPECT_EQ(result.chartDescription, "0: 4, 1: 2, 2: 2, ENTHALTUNG: 3");
}

// Every option here has only (1, 2), yet the bars list every value of the type in its fixed order
// with abstention last; only round bars carry a colour index, so yes-no gives values but no
// indices and the choice types give no bars.
TEST(VotingResultFiguresTest, BarColumnsFollowTheTypesValueOrder) {
  const struct {
    const char* type;
    std::vector<int64_t> values;
    std::vector<int64_t> colourIndices;  // consensus types only
  } cases[] = {
      {"consensus-3", {0, 1, 2, -100}, {0, 5, 10, -100}},
      {"consensus-5", {0, 1, 2, 3, 4, -100}, {0, 2, 4, 7, 10, -100}},
      {"consensus-10",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -100},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -100}},
      {"yes-no-rating", {1, 0, -100}, {}},
      {"single-choice", {}, {}},
      {"multiple-choice-2", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const Voting voting = counted(c.type, {{{1, 2}}});
    const OptionResult result = optionResult(voting, voting.options.front()).value();
    std::vector<int64_t> values;
    std::vector<int64_t> indices;
    for (const auto& bar : result.bars) {
      values.push_back(bar.value);
      if (bar.round) indices.push_back(bar.colourIndex);
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(indices, c.colourIndices);
  }
}

// Approval is 1 only when the yes count (value 1) is strictly above the no count (value 0); a tie
// or no entries gives 0, and abstentions do not weigh in.
TEST(VotingResultFiguresTest, YesNoApprovalNeedsMoreYesThanNo) {
  const struct {
    const char* name;
    Counts counts;
    int64_t approval;
  } cases[] = {
      {"tie shows no", {{1, 5}, {0, 5}, {-100, 1}}, 0},
      {"one more yes", {{1, 6}, {0, 5}}, 1},
      {"more no", {{1, 1}, {0, 5}}, 0},
      {"no entries", {}, 0},
      {"yes only", {{1, 1}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Voting voting = counted("yes-no-rating", {c.counts});
    const OptionResult result = optionResult(voting, voting.options.front()).value();
    EXPECT_EQ(result.figure, Figure::approval);
    EXPECT_EQ(result.figureTitle, "Zustimmung");
    EXPECT_EQ(result.approvalValue, c.approval);
  }
  const Voting tie = counted("yes-no-rating", {{{1, 5}, {0, 5}, {-100, 1}}});
  const OptionResult result = optionResult(tie, tie.options.front()).value();
  EXPECT_EQ(result.chartDescription, "Ja: 5, NEIN: 5, ENTHALTUNG: 1");
  ASSERT_EQ(result.bars.size(), 3u);
  EXPECT_EQ(result.bars[0].namedValue, "Ja");
  EXPECT_EQ(result.bars[0].colour, VoteColors::kYes);
  EXPECT_EQ(result.bars[1].namedValue, "NEIN");
  EXPECT_EQ(result.bars[1].colour, VoteColors::kNo);
  EXPECT_EQ(result.bars[2].namedValue, "ENTHALTUNG");
  EXPECT_EQ(result.bars[2].colour, VoteColors::kGrey);
  // The abstention bar scales against the largest count, 5: 70 × 1 / 5 = 14.
  EXPECT_NEAR(result.bars[2].height, 14, 0.01);
}

// Two options tie at 7 and both are marked top; the one with 3 and the one without counts are not,
// and choice votings show a count figure without bars.
TEST(VotingResultFiguresTest, EveryTopCountOfAChoiceVotingIsMarked) {
  const struct {
    const char* type;
    const char* title;
  } types[] = {{"single-choice", "Stimmen"}, {"multiple-choice-all", "Auswahl"}};
  for (const auto& t : types) {
    SCOPED_TRACE(t.type);
    const Voting voting = counted(t.type, {{{1, 7}}, {{1, 7}}, {{1, 3}}, {}});
    const auto results =
        VotingResultController::create(nullptr, nullptr, voting, {})->optionResults();
    ASSERT_EQ(results.size(), 4u);
    const int64_t counts[] = {7, 7, 3, 0};
    const bool top[] = {true, true, false, false};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(results[i].figure, Figure::count);
      EXPECT_EQ(results[i].figureTitle, t.title);
      EXPECT_EQ(results[i].count, counts[i]) << i;
      EXPECT_EQ(results[i].topCount, top[i]) << i;
      EXPECT_TRUE(results[i].bars.empty());
    }
  }
}

// Replacing the result with a default VotingResult leaves no counts and no participants, so every
// line reads 0, every mean "0,0" in the colour of index 0, and each consensus-5 chart keeps its
// six bars (five values plus abstention), all of height 0.
TEST(VotingResultFiguresTest, UncountedVotingShowsZeros) {
  Voting voting = counted("consensus-5", {{}, {}});
  voting.votingResult = VotingResult();
  const auto screen = VotingResultController::create(nullptr, nullptr, voting, {});
  EXPECT_EQ(screen->participantsLine(), "Abgegebene Stimmzettel: 0");
  EXPECT_EQ(screen->invalidLine(), "Ungültige Stimmzettel: 0");
  for (const OptionResult& result : screen->optionResults()) {
    EXPECT_EQ(result.meanText, "0,0");
    EXPECT_EQ(iconsColors(result.meanColourIndex), iconsColors(0));
    EXPECT_EQ(result.votesLine, "Stimmen: 0");
    EXPECT_EQ(result.abstentionsLine, "Enthaltungen: 0");
    EXPECT_EQ(heights(result), std::vector<double>(6, 0.0));
  }
}

// A type with no known scale still gets a votes line and the "Auswahl" title, but no figure and no
// bars.
TEST(VotingResultFiguresTest, UnknownTypeHasNoFigure) {
  const Voting voting = counted("ranking", {{{1, 2}}});
  const OptionResult result = optionResult(voting, voting.options.front()).value();
  EXPECT_EQ(result.figure, Figure::none);
  EXPECT_EQ(result.figureTitle, "Auswahl");
  EXPECT_TRUE(result.bars.empty());
  EXPECT_EQ(result.votesLine, "Stimmen: 2");
}

// The short description is trimmed and, when a URL is set, followed by a newline, "Mehr Infos: "
// and the URL; the link name is not used, a missing description leaves the text starting with that
// newline, and an option with neither gives "".
TEST(VotingResultFiguresTest, OptionTextCarriesTheLinkLine) {
  VotingOption withLink = option("2", "Sommerfest");
  withLink.clientData.shortDescription = "  Ein Fest im Park.\n";
  withLink.clientData.linkName = "Festprogramm";
  withLink.clientData.linkUrl = "https://example.org/sommerfest";
  EXPECT_EQ(optionDescriptionText(withLink),
            "Ein Fest im Park.\nMehr Infos: https://example.org/sommerfest");
  VotingOption linkOnly = option("3", "X");
  linkOnly.clientData.linkUrl = "https://example.org";
  EXPECT_EQ(optionDescriptionText(linkOnly), "\nMehr Infos: https://example.org");
  EXPECT_EQ(optionDescriptionText(option("4", "Y")), "");
}

// Each case gives the spans expected in order; a URL with a scheme links to itself, a bare mail
// address links with "mailto:" in front, and closing punctuation after a link stays plain text.
TEST(VotingResultFiguresTest, LinksInRunningText) {
  using Spans = std::vector<TextSpan>;
  const struct {
    const char* text;
    Spans spans;
  } cases[] = {
      {"Ein Fest.", {{"Ein Fest.", std::nullopt}}},
      {"\nMehr Infos: https://example.org/sommerfest",
       {{"\nMehr Infos: ", std::nullopt},
        {"https://example.org/sommerfest", "https://example.org/sommerfest"}}},
      {"Siehe (http://a.example/x?y=1).",
       {{"Siehe (", std::nullopt},
        {"http://a.example/x?y=1", "http://a.example/x?y=1"},
        {").", std::nullopt}}},
      {"Fragen an vorstand@verein.example, danke",
       {{"Fragen an ", std::nullopt},
        {"vorstand@verein.example", "mailto:vorstand@verein.example"},
        {", danke", std::nullopt}}},
      {"mailto:a@b.example", {{"mailto:a@b.example", "mailto:a@b.example"}}},
      // Not addresses: a bare scheme, an "@" alone, no top-level domain.
      {"https:// @ a@b x@y.1", {{"https:// @ a@b x@y.1", std::nullopt}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Spans spans = linkSpans(c.text);
    EXPECT_EQ(spans, c.spans);
    std::string joined;
    for (const auto& span : spans) joined += span.text;
    // Spans must join back into the input exactly, so no character is dropped or doubled at a
    // split.
    EXPECT_EQ(joined, c.text);
  }
}

}  // namespace
}  // namespace vorlix

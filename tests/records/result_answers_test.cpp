// Results screens of votings read from answers with extreme counts: figures
// the server sends are shown as they are, what the client adds up from them
// is checked, and one option under two keys is counted once.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/voting.h"
#include "records/records_helpers.h"
#include "ui/voting_result/voting_result_controller.h"

namespace vorlix {
namespace {

// The results screen of a voting read from its answer text.
std::shared_ptr<VotingResultController> resultsOf(const std::string& yaml) {
  std::string error;
  auto voting = Voting::fromMap(test::yamlValue(yaml), &error);
  EXPECT_TRUE(voting) << error;
  return VotingResultController::create(nullptr, nullptr, voting.value_or(Voting()), {});
}

// A voting of the type with the options "17" and "18" and the result's options map.
std::string answer(const std::string& type, const std::string& options,
                   const std::string& summary = "") {
  return "id: v1\ntype: " + type +
         "\nstatus: finished\noptions:\n  - {id: '17', name: Anna}\n  - {id: '18', name: Ben}\n"
         "voting_result:\n" +
         summary + "  options:\n" + options;
}

TEST(ResultAnswers, OneOptionUnderTwoKeysIsCountedOnce) {
  // Votes for option 17 arrive under "17" and under "option:17".
  const auto choice = resultsOf(answer("single-choice",
                                       "    '17': {'1': 3}\n"
                                       "    'option:17': {'vote:1': 4}\n"
                                       "    '18': {'1': 6}\n"));
  ASSERT_FALSE(choice->resultError());
  const auto& options = choice->optionResults();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].votesLine, "Stimmen: 7");
  EXPECT_EQ(options[0].count, 7);
  EXPECT_TRUE(options[0].topCount) << "7 beats 6";
  EXPECT_FALSE(options[1].topCount);

  const auto rating = resultsOf(answer("consensus-3",
                                       "    '17': {'0': 2}\n"
                                       "    'option:17': {'vote:0': 2, '2': 1}\n"));
  ASSERT_FALSE(rating->resultError());
  const OptionResult& first = rating->optionResults().front();
  EXPECT_EQ(first.votesLine, "Stimmen: 5");
  EXPECT_EQ(first.chartDescription, "0: 4, 1: 0, 2: 1, ENTHALTUNG: 0");
  EXPECT_EQ(first.meanText, "0,4");  // 2 / 5
  ASSERT_EQ(first.bars.size(), 4u);
  EXPECT_NEAR(first.bars[0].height, 70, 0.01) << "the merged count is the tallest bar";
  EXPECT_NEAR(first.bars[2].height, 17.5, 0.01);
}

TEST(ResultAnswers, NegativeCountsAreShownAsSent) {
  const auto results = resultsOf(answer("consensus-3", "    '17': {'0': -2, '2': 4, '-100': -1}\n",
                                        "  participants: -7\n  invalid: -1\n"));
  ASSERT_FALSE(results->resultError());
  EXPECT_EQ(results->participantsLine(), "Abgegebene Stimmzettel: -7");
  EXPECT_EQ(results->invalidLine(), "Ungültige Stimmzettel: -1");
  const OptionResult& first = results->optionResults().front();
  EXPECT_EQ(first.votesLine, "Stimmen: 1");
  EXPECT_EQ(first.abstentionsLine, "Enthaltungen: -1");
  EXPECT_EQ(first.meanText, "4,0");  // (0 × -2 + 2 × 4) / (-2 + 4)
  for (const ResultBar& bar : first.bars) EXPECT_LE(bar.height, 70) << bar.value;
}

TEST(ResultAnswers, ASumThatWouldOverflowMakesTheResultUnreadable) {
  const std::string big = "4611686018427387904";  // 2^62
  const std::string max = "9223372036854775807";  // 2^63 - 1
  std::string twelve;  // every value of a consensus-10 voting given 2^62 times
  for (const char* value : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "-100"})
    twelve += std::string(twelve.empty() ? "" : ", ") + "'" + value + "': " + big;
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"total of twelve counts", answer("consensus-10", "    '17': {" + twelve + "}\n")},
      {"single-choice total", answer("single-choice", "    '17': {'1': " + big + ", '0': " + big +
                                                          ", '2': " + big + "}\n")},
      {"weighted sum of the mean", answer("consensus-10", "    '17': {'10': " + big + "}\n")},
      {"count under two keys",
       answer("single-choice", "    '17': {'1': " + max + "}\n    'option:17': {'1': 1}\n")},
      {"option the voting does not list",
       answer("yes-no-rating", "    '99': {'1': " + max + ", '0': " + max + "}\n")},
      {"negative total", answer("single-choice", "    '18': {'1': -" + max + ", '0': -2}\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto results = resultsOf(c.answer);
    EXPECT_EQ(results->resultError(), VotingResultController::kUnreadableResult);
    EXPECT_TRUE(results->optionResults().empty()) << "no figure is shown";
  }
  // The largest counts that still add up are shown.
  const auto fits = resultsOf(answer("single-choice", "    '17': {'1': " + max + "}\n"));
  ASSERT_FALSE(fits->resultError());
  EXPECT_EQ(fits->optionResults().front().votesLine, "Stimmen: " + max);
}

}  // namespace
}  // namespace vorlix

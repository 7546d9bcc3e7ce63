/*
 * Turns a voting's raw result into an OptionResult per option: text lines, the figure for the
 * voting type and the bar-chart columns. optionResult chooses the figure from the type string.
 * Consensus types get a mean resistance, "yes-no-rating" gets an approval, and single and multiple
 * choice get a vote count compared with the highest option count; other types keep Figure::none.
 * bars makes one column per value from resultChartValues, scaled against the option's highest
 * count, and describe turns these columns into the chart's spoken description.
 */
#include "ui/voting_result/option_result.h"

#include <algorithm>
#include <cmath>

#include "objects/vote.h"
#include "objects/voting_type.h"
#include "ui/voting_result/link_text.h"
#include "utils/s_utils.h"

namespace vorlix {
namespace {

constexpr const char* kYes = "Ja";
constexpr const char* kNo = "NEIN";
constexpr const char* kAbstention = "ENTHALTUNG";

// Values without a name give nullopt, so spokenValue falls back to the number.
std::optional<std::string> yesNoName(int64_t value) {
  if (value == 1) return kYes;
  if (value == 0) return kNo;
  if (value == Vote::kAbstention) return kAbstention;
  return std::nullopt;
}

std::vector<ResultBar> bars(const std::string& type, const VotingResult& result,
                            const std::string& optionId) {
  const double highest = static_cast<double>(result.highestConsensusCount(optionId));
  const bool consensus = VotingType::isConsensus(type);
  std::vector<ResultBar> columns;
  for (int64_t value : resultChartValues(type)) {
    ResultBar bar;
    bar.value = value;
    bar.count = result.valueByVote(optionId, value);
    // The 0.0001 keeps the division defined when every count is 0, which gives height 0. With a
    // highest count of 5, a count of 5 gives about 69.99 and a count of 2 gives about 28.
    bar.height = static_cast<double>(bar.count) * 100 / (highest + 0.0001) * 0.7;
    if (consensus) {
      bar.round = true;
      bar.colourIndex = consensuColor(type, value);
      bar.colour = iconsColors(bar.colourIndex);
      bar.spokenValue = value == Vote::kAbstention ? kAbstention : std::to_string(value);
    } else {
      bar.namedValue = yesNoName(value);
      // Taking the square icon's fill makes the bar match the button beneath it.
      bar.colour = squareIconLook(value).fill;
      bar.spokenValue = bar.namedValue.value_or(std::to_string(value));
    }
    columns.push_back(std::move(bar));
  }
  return columns;
}

std::string describe(const std::vector<ResultBar>& columns) {
  std::string text;
  for (const ResultBar& bar : columns) {
    if (!text.empty()) text += ", ";
    text += bar.spokenValue + ": " + std::to_string(bar.count);
  }
  return text;
}

}  // namespace

// Any other type gets no values, so its bars stay empty and its card shows no chart.
std::vector<int64_t> resultChartValues(std::string_view type) {
  if (type == "consensus-3") return {0, 1, 2, Vote::kAbstention};
  if (type == "consensus-5") return {0, 1, 2, 3, 4, Vote::kAbstention};
  if (type == "consensus-10") return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, Vote::kAbstention};
  if (type == "yes-no-rating") return {1, 0, Vote::kAbstention};
  return {};
}

std::optional<OptionResult> optionResult(const Voting& voting, const VotingOption& option,
                                         int64_t highestOptionCount) {
  // A missing type becomes "", which matches none of the type branches.
  const std::string type = voting.type.value_or("");
  const VotingResult& result = voting.votingResult;
  const std::optional<int64_t> votes = result.votingsCount(option.id);
  // Without a vote count, or when the figures do not fit, the caller gets no OptionResult for this
  // option.
  if (!votes || !result.figuresFit(option.id)) return std::nullopt;
  OptionResult figures;
  figures.optionId = option.id;
  figures.name = option.name;
  figures.description = optionDescriptionText(option);
  figures.votesLine = "Stimmen: " + std::to_string(*votes);
  figures.abstentionsLine =
      "Enthaltungen: " + std::to_string(result.valueByVote(option.id, Vote::kAbstention));

  if (VotingType::isConsensus(type)) {
    figures.figureTitle = "Widerstand-Punkte";
    figures.figure = OptionResult::Figure::resistance;
    if (const std::optional<double> mean = result.resistance(option.id)) {
      figures.meanText = SUtils::formatDouble(*mean);
      // std::round takes halves away from zero. Negative counts can put the
      // mean far outside the scale; any value there is coloured alike.
      const double scaled = std::clamp(std::round(*mean), -1000.0, 1000.0);
      figures.meanColourIndex = consensuColor(type, static_cast<int64_t>(scaled));
    } else {
      // Only abstentions: there is no mean to show or to colour.
      figures.meanText = kNoMean;
      // The abstention value serves as the colour index of the missing mean.
      figures.meanColourIndex = Vote::kAbstention;
    }
  } else if (type == "yes-no-rating") {
    figures.figureTitle = "Zustimmung";
    figures.figure = OptionResult::Figure::approval;
    // A tie is no approval.
    figures.approvalValue =
        result.valueByVote(option.id, 1) > result.valueByVote(option.id, 0) ? 1 : 0;
  } else if (type == "single-choice" || VotingType::isMultipleChoice(type)) {
    figures.figureTitle = type == "single-choice" ? "Stimmen" : "Auswahl";
    figures.figure = OptionResult::Figure::count;
    figures.count = *votes;
    // The comparison is for equality, so every option tied at the highest count is marked.
    figures.topCount = figures.count == highestOptionCount;
  } else {
    figures.figureTitle = "Auswahl";
  }
  // Computed for every type; the result is empty for types without chart values.
  figures.bars = bars(type, result, option.id);
  figures.chartDescription = describe(figures.bars);
  return figures;
}

std::optional<OptionResult> optionResult(const Voting& voting, const VotingOption& option) {
  // Computes highestOptionCount for this one option; callers that handle many options pass it once
  // to the overload above.
  return optionResult(voting, option, voting.votingResult.highestOptionCount());
}

}  // namespace vorlix

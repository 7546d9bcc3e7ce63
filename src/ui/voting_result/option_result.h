#pragma once
// The figures of one option on the results screen, by voting type, as plain
// values for the page to draw: the figure at the right of the card, the
// vote counts and the columns of the bar chart.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "objects/voting.h"
#include "objects/voting_option.h"
#include "ui/icons_colors.h"

namespace vorlix {

// One column of the bar chart: the count above the bar, the bar, and the
// value as a small button below it.
struct ResultBar {
  int64_t value = 0;
  int64_t count = 0;
  // count × 100 / (highest count + 0.0001) × 0.7: the tallest bar of an
  // option is just under 70, an option without entries has no bars.
  double height = 0;
  // Of the bar and the button.
  Rgba colour;
  // Round button with this colour index (consensus types), else a square one.
  bool round = false;
  int64_t colourIndex = 0;
  // The square button's label ("Ja", "NEIN", "ENTHALTUNG").
  std::optional<std::string> namedValue;
  // How a screen reader names the column's value.
  std::string spokenValue;
};

struct OptionResult {
  enum class Figure {
    resistance,  // round button with the mean resistance
    approval,    // icon-only square button: yes or no
    count,       // the option's vote count, green for every top count
    none,
  };

  std::string optionId;
  std::string name;
  // Short description and link line, see optionDescriptionText.
  std::string description;

  std::string figureTitle;  // "Widerstand-Punkte", "Zustimmung", "Stimmen", "Auswahl"
  Figure figure = Figure::none;
  // resistance: the mean ("0,75"; "–" when every entry is an abstention)
  // and its colour index (-100, grey, for "–").
  std::string meanText;
  int64_t meanColourIndex = 0;
  // approval: 1 (more yes than no) or 0 (also on a tie).
  int64_t approvalValue = 0;
  // count: the option's votes, and whether no option has more.
  int64_t count = 0;
  bool topCount = false;

  std::string votesLine;        // "Stimmen: " + all entries, abstentions included
  std::string abstentionsLine;  // "Enthaltungen: " + abstentions
  // Rating and resistance types only; in the type's value order.
  std::vector<ResultBar> bars;
  // The counts of the bar chart in words ("Ja: 5, NEIN: 5, ENTHALTUNG: 1").
  std::string chartDescription;
};

// Shown for a mean that does not exist: every entry of the option is an
// abstention.
inline constexpr const char* kNoMean = "–";

// The vote values of the bar chart in column order; empty for types without one.
std::vector<int64_t> resultChartValues(std::string_view type);

// The figures of one option; none when one of them cannot be computed
// (a sum that would overflow). highestOptionCount is the result's
// highestOptionCount(), taken once for all options of a screen.
std::optional<OptionResult> optionResult(const Voting& voting, const VotingOption& option,
                                         int64_t highestOptionCount);
std::optional<OptionResult> optionResult(const Voting& voting, const VotingOption& option);

}  // namespace vorlix

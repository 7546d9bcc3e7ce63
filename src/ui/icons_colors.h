#pragma once
// The colours of vote values: the scale of resistance points from green
// through yellow to red, the colour index of a point value by voting type,
// and the look of the value buttons (colour, symbol and label) that the
// ballot and the results draw. Plain values, no widgets.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "utils/rgba.h"
#include "utils/voting_icon_look.h"

namespace vorlix {

struct VoteColors {
  static constexpr Rgba kWhite = Rgba::fromArgb(0xFFFFFFFF);
  static constexpr Rgba kBlack = Rgba::fromArgb(0xFF000000);
  // Index outside the scale, and abstentions.
  static constexpr Rgba kGrey = Rgba::fromArgb(0xFF9E9E9E);
  static constexpr Rgba kYes = Rgba::fromArgb(0xFF4CAF50);
  static constexpr Rgba kNo = Rgba::fromArgb(0xFFF44336);
  // The background of option cards on the ballot and the results.
  static constexpr Rgba kOptionCard = Rgba::fromArgb(0xFFF2F2F2);
};

// The colour scale of resistance points: none is white, 0 to 10 run from
// 0x00FF00 through 0xFFFF00 (5) to 0xFF0000, any other index is grey.
Rgba iconsColors(std::optional<int64_t> index);

// The colour index of a point value: "consensus-3" maps 0, 1, 2 to 0, 5, 10
// and "consensus-5" maps 0 to 4 to 0, 2, 4, 7, 10 (anything else, the
// abstention included, to -100, grey); every other type uses the value.
int64_t consensuColor(std::string_view type, int64_t value);

// The label of a value: namedValue when given, else "?" for no value, "/"
// for an abstention and the number.
std::string voteLabel(std::optional<int64_t> value,
                      const std::optional<std::string>& namedValue = std::nullopt);

// Yes/no values: 1 a thumb up in white on green, 0 a thumb down in white on
// red, -100 "/" in white on grey, anything else "?" in black on white. A
// button that is not selected (selected given and false) has its colour at
// half opacity.
VotingIconLook squareIconLook(std::optional<int64_t> value,
                              const std::optional<std::string>& namedValue = std::nullopt,
                              std::optional<bool> selected = std::nullopt);

// Point values: the label in black on the scale colour of colourIndex.
VotingIconLook circleIconLook(std::optional<int64_t> value, std::optional<int64_t> colourIndex,
                              const std::optional<std::string>& namedValue = std::nullopt,
                              std::optional<bool> selected = std::nullopt);

}  // namespace vorlix

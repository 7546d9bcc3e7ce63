/*
 * Turns vote values into display data. A point value becomes a colour index by voting type, the
 * index picks an entry of the scale table, and the two icon builders combine fill, text colour,
 * glyph, a size factor and the label from voteLabel. Buttons that are not selected get their fill
 * at half opacity through faded. Everything is computed per call from the inputs, with no shared
 * state.
 */
#include "ui/icons_colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "objects/vote.h"

namespace vorlix {

Rgba iconsColors(std::optional<int64_t> index) {
  static constexpr std::array<uint32_t, 11> kScale = {
      0xFF00FF00, 0xFF33FF00, 0xFF66FF00, 0xFF99FF00, 0xFFCCFF00, 0xFFFFFF00,
      0xFFFFCC00, 0xFFFF9900, 0xFFFF6600, 0xFFFF3300, 0xFFFF0000};
  if (!index) return VoteColors::kWhite;
  // Any index outside the table gets grey rather than reading past it, including the abstention
  // value that consensuColor hands on.
  if (*index < 0 || *index >= static_cast<int64_t>(kScale.size())) return VoteColors::kGrey;
  return Rgba::fromArgb(kScale[static_cast<size_t>(*index)]);
}

int64_t consensuColor(std::string_view type, int64_t value) {
  static constexpr std::array<int64_t, 3> kThree = {0, 5, 10};
  static constexpr std::array<int64_t, 5> kFive = {0, 2, 4, 7, 10};
  // pick treats value as a position in the given table: consensus-5 with value 3 yields kFive[3] =
  // 7, while value 5 is past the end and yields Vote::kAbstention.
  auto pick = [value](const auto& indices) -> int64_t {
    if (value < 0 || value >= static_cast<int64_t>(indices.size())) return Vote::kAbstention;
    return indices[static_cast<size_t>(value)];
  };
  if (type == "consensus-3") return pick(kThree);
  if (type == "consensus-5") return pick(kFive);
  // Every other type already uses the value as the colour index.
  return value;
}

std::string voteLabel(std::optional<int64_t> value, const std::optional<std::string>& namedValue) {
  if (namedValue) return *namedValue;
  if (!value) return "?";
  if (*value == Vote::kAbstention) return "/";
  return std::to_string(*value);
}

namespace {

Rgba faded(Rgba colour, std::optional<bool> selected) {
  // A selection state that was not given counts as selected, so only an explicit false fades the
  // colour.
  return selected.value_or(true) ? colour : colour.withOpacity(0.5);
}

}  // namespace

VotingIconLook squareIconLook(std::optional<int64_t> value,
                              const std::optional<std::string>& namedValue,
                              std::optional<bool> selected) {
  // These defaults are the unknown-value look. value is compared as an optional, so an empty value
  // matches none of the branches and keeps them.
  VotingIconLook look{VoteColors::kWhite, VoteColors::kBlack, VotingIconGlyph::question, 1.7,
                      voteLabel(value, namedValue)};
  if (value == 1) {
    look = {VoteColors::kYes, VoteColors::kWhite, VotingIconGlyph::thumbUp, 1, look.label};
  } else if (value == 0) {
    look = {VoteColors::kNo, VoteColors::kWhite, VotingIconGlyph::thumbDown, 1, look.label};
  } else if (value == Vote::kAbstention) {
    look = {VoteColors::kGrey, VoteColors::kWhite, VotingIconGlyph::slash, 2, look.label};
  }
  look.fill = faded(look.fill, selected);
  return look;
}

VotingIconLook circleIconLook(std::optional<int64_t> value, std::optional<int64_t> colourIndex,
                              const std::optional<std::string>& namedValue,
                              std::optional<bool> selected) {
  return VotingIconLook{faded(iconsColors(colourIndex), selected), VoteColors::kBlack,
                        VotingIconGlyph::none, 1, voteLabel(value, namedValue)};
}

}  // namespace vorlix

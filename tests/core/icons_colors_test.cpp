/*
 * Checks how vote values turn into display colours and button looks. A scale index becomes an ARGB
 * colour, and a point value of each voting type becomes a scale index. Square and round buttons
 * are built from a value, an optional label and a selection state. An absent value gets white, and
 * indices outside the scale get one fixed colour. An answer that is not selected keeps its colour
 * at half opacity.
 */
#include "ui/icons_colors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorlix {
namespace {

// Indices 0 to 10 first raise red by 0x33 per step up to full and then lower green by 0x33 per
// step. For example, index 3 gives 0xFF99FF00 and index 8 gives 0xFFFF6600. Index 11, -1 and -100
// all share the same colour as any other index outside 0..10.
TEST(IconsColorsTest, ScaleRunsFromGreenThroughYellowToRed) {
  const struct {
    std::optional<int64_t> index;
    uint32_t argb;
  } cases[] = {
      {std::nullopt, 0xFFFFFFFF},
      {0, 0xFF00FF00},
      {1, 0xFF33FF00},
      {2, 0xFF66FF00},
      {3, 0xFF99FF00},
      {4, 0xFFCCFF00},
      {5, 0xFFFFFF00},
      {6, 0xFFFFCC00},
      {7, 0xFFFF9900},
      {8, 0xFFFF6600},
      {9, 0xFFFF3300},
      {10, 0xFFFF0000},
      {11, 0xFF9E9E9E},
      {-1, 0xFF9E9E9E},
      {-100, 0xFF9E9E9E},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(iconsColors(c.index).argb(), c.argb) << (c.index ? *c.index : 999);
  }
}

// Values past a consensus type's range, and -100, give -100; for consensus-3, both 3 and -1 are
// refused this way. Other types pass the value through unchanged, so single-choice 12 stays 12.
TEST(IconsColorsTest, ColourIndexOfPointValuesByType) {
  const struct {
    const char* type;
    int64_t value;
    int64_t index;
  } cases[] = {
      {"consensus-3", 0, 0},       {"consensus-3", 1, 5},     {"consensus-3", 2, 10},
      {"consensus-3", 3, -100},    {"consensus-3", -1, -100}, {"consensus-3", -100, -100},
      {"consensus-5", 0, 0},       {"consensus-5", 1, 2},     {"consensus-5", 2, 4},
      {"consensus-5", 3, 7},       {"consensus-5", 4, 10},    {"consensus-5", 5, -100},
      {"consensus-5", -100, -100}, {"consensus-10", 7, 7},    {"consensus-10", -100, -100},
      {"yes-no-rating", 1, 1},     {"single-choice", 12, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(consensuColor(c.type, c.value), c.index) << c.type << " " << c.value;
  }
}

// The glyph follows the value: 1 is a thumb up, 0 a thumb down, -100 a slash, and anything else or
// nothing a question mark. The label is the named value when given, else the number's digits, with
// "/" and "?" for the last two.
TEST(IconsColorsTest, SquareButtonsShowYesNoAbstentionAndUnknown) {
  const struct {
    std::optional<int64_t> value;
    std::optional<std::string> namedValue;
    std::optional<bool> selected;
    VotingIconLook look;
  } cases[] = {
      {1,
       "Ja",
       std::nullopt,
       {VoteColors::kYes, VoteColors::kWhite, VotingIconGlyph::thumbUp, 1, "Ja"}},
      {0,
       std::nullopt,
       true,
       {VoteColors::kNo, VoteColors::kWhite, VotingIconGlyph::thumbDown, 1, "0"}},
      {-100,
       std::nullopt,
       std::nullopt,
       {VoteColors::kGrey, VoteColors::kWhite, VotingIconGlyph::slash, 2, "/"}},
      {std::nullopt,
       std::nullopt,
       std::nullopt,
       {VoteColors::kWhite, VoteColors::kBlack, VotingIconGlyph::question, 1.7, "?"}},
      {-1,
       std::nullopt,
       std::nullopt,
       {VoteColors::kWhite, VoteColors::kBlack, VotingIconGlyph::question, 1.7, "-1"}},
      // Not the chosen answer: the colour at half opacity, the symbol unchanged.
      {0,
       "NEIN",
       false,
       {Rgba::fromArgb(0x80F44336), VoteColors::kWhite, VotingIconGlyph::thumbDown, 1, "NEIN"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(squareIconLook(c.value, c.namedValue, c.selected), c.look) << c.look.label;
  }
}

// The fill is the scale colour of the second argument, so index 10 gives 0xFFFF0000. The first
// argument becomes the label unless a label text is passed. Passing false for selected halves the
// alpha only.
TEST(IconsColorsTest, RoundButtonsShowTheLabelOnTheScaleColour) {
  EXPECT_EQ(circleIconLook(2, 10), (VotingIconLook{Rgba::fromArgb(0xFFFF0000), VoteColors::kBlack,
                                                   VotingIconGlyph::none, 1, "2"}));
  EXPECT_EQ(circleIconLook(-100, -100).label, "/");
  EXPECT_EQ(circleIconLook(-100, -100).fill, VoteColors::kGrey);
  EXPECT_EQ(circleIconLook(std::nullopt, std::nullopt).label, "?");
  EXPECT_EQ(circleIconLook(std::nullopt, std::nullopt).fill, VoteColors::kWhite);
  EXPECT_EQ(circleIconLook(1, 5, "0,75").label, "0,75");
  EXPECT_EQ(circleIconLook(1, 5, std::nullopt, false).fill, Rgba::fromArgb(0x80FFFF00));
  EXPECT_EQ(circleIconLook(1, 5, std::nullopt, true).fill, Rgba::fromArgb(0xFFFFFF00));
}

}  // namespace
}  // namespace vorlix

#pragma once
// What a vote value button shows: its colours, symbol and label, worked out
// by the screens (ui/icons_colors) and drawn by the value button widget.

#include <string>

#include "utils/rgba.h"

namespace vorlix {

enum class VotingIconGlyph { none, thumbUp, thumbDown, slash, question };

struct VotingIconLook {
  Rgba fill;              // the button's colour
  Rgba text;              // label and symbol
  VotingIconGlyph glyph;  // the square button's symbol (none on round ones)
  double glyphScale = 1;  // of the text size, for the "/" and "?" symbols
  std::string label;
  bool operator==(const VotingIconLook& other) const = default;
};

}  // namespace vorlix

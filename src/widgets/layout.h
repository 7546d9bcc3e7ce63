#pragma once
// Shared measures of the screens.

#include <algorithm>

namespace vorlix {

// The width of cards and fields: 80 % of the window, at most 1700 pixels.
inline int fieldBoxMaxWidth(int windowWidth) { return std::min(windowWidth * 4 / 5, 1700); }

}  // namespace vorlix

/*
 * Derives a copy of a colour at reduced opacity and renders a colour as CSS rgba() text.
 */
#include "utils/rgba.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorlix {

Rgba Rgba::withOpacity(double share) const {
  Rgba faded = *this;
  faded.alpha = static_cast<uint8_t>(std::lround(alpha * std::clamp(share, 0.0, 1.0)));
  return faded;
}

std::string Rgba::css() const {
  char text[40];
  // Alpha becomes a 0..1 fraction with three significant digits: alpha 128 gives 0.502.
  std::snprintf(text, sizeof text, "rgba(%u,%u,%u,%.3g)", red, green, blue, alpha / 255.0);
  return text;
}

}  // namespace vorlix

#pragma once
// A colour as a plain value, for the screens to hand to what draws it.

#include <cstdint>
#include <string>

namespace vorlix {

// A colour with 8 bits per channel.
struct Rgba {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;

  // From 0xAARRGGBB.
  static constexpr Rgba fromArgb(uint32_t argb) {
    return Rgba{static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8),
                static_cast<uint8_t>(argb), static_cast<uint8_t>(argb >> 24)};
  }
  [[nodiscard]] constexpr uint32_t argb() const {
    return static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
           static_cast<uint32_t>(green) << 8 | blue;
  }
  // The same colour at the given share of its opacity.
  [[nodiscard]] Rgba withOpacity(double share) const;
  // "rgba(r,g,b,a)" for style sheets.
  [[nodiscard]] std::string css() const;

  bool operator==(const Rgba& other) const = default;
};

}  // namespace vorlix

#pragma once
// A run of running text: plain, or a link with the address it opens.

#include <optional>
#include <string>

namespace vorlix {

struct TextSpan {
  std::string text;
  // The address a link opens (e-mail addresses as "mailto:"); none for text.
  std::optional<std::string> url;
  bool operator==(const TextSpan& other) const = default;
};

}  // namespace vorlix

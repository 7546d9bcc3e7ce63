#pragma once
// Reading a YAML text into a Value with bounded work; used by YamlConverter.

#include <cstddef>
#include <string_view>

#include "utils/value.h"

namespace vorlix::yaml {

struct ReadLimits {
  size_t maxInputBytes;
  size_t maxDepth;
  size_t maxNodes;
};

// The single document of text as maps (text keys), lists and resolved
// scalars; null for a text without a document. Throws YamlError.
[[nodiscard]] Value read(std::string_view text, const ReadLimits& limits);

}  // namespace vorlix::yaml

#pragma once
// Reading a YAML text into a Value with bounded work; used by YamlConverter.

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "utils/value.h"

namespace vorlix {

// A YAML text that cannot be read; the text says where and why.
class YamlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace vorlix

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

#pragma once
// The reader's pre-scan of flow collections ("[...]", "{...}"), and the
// "line L, column C: " positions its errors and the reader's name.

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlix::yaml {

struct ReadLimits;

// Fails with YamlError when a flow collection nests deeper than
// limits.maxDepth or holds more than limits.maxNodes entries, or when a
// quoted scalar has no end; before yaml-cpp, whose scanner would hold every
// token of such a collection.
void checkFlowCollections(std::string_view text, const ReadLimits& limits);

// "line L, column C: " (both counted from 1).
std::string position(size_t line, size_t column);
// The same for a byte offset into text.
std::string positionOf(std::string_view text, size_t offset);

}  // namespace vorlix::yaml

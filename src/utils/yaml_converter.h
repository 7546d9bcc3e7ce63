#pragma once
// YAML text to and from message maps. The writer is our own because the
// protocol fixes its bytes; reading goes through yaml-cpp with the YAML 1.2
// core schema for plain scalars, text keys only, and bounded work so that
// no answer can exhaust memory.

#include <optional>
#include <string>
#include <string_view>

#include "utils/value.h"
#include "utils/yaml_reader.h"

namespace vorlix {

class YamlConverter {
 public:
  // Limits on what reading may build; larger input fails to read.
  static constexpr size_t kMaxInputBytes = 16 * 1024 * 1024;
  static constexpr size_t kMaxDepth = 64;
  static constexpr size_t kMaxNodes = 1'000'000;

  [[nodiscard]] std::string toYaml(const Map& map) const;
  // The writer of requests: toYaml's text, or nothing when a key or a text
  // of the map is not valid UTF-8, which no server could read. The refusal
  // is logged at error level with the place of the text, never its content.
  [[nodiscard]] std::optional<std::string> toRequestYaml(const Map& map) const;
  // An empty map for a blank text, and (logged) on any failure or when the
  // top level is not a map.
  [[nodiscard]] Map toMap(std::string_view text) const;
  // Whatever the text holds; throws YamlError on failure.
  [[nodiscard]] Value toDynamicUnCatch(std::string_view text) const;
  // The value as it reads back once written: what the writer cannot tell
  // apart comes back changed (an empty text, list or map and the text null
  // as null, a decimal that is no number as a text). A value kept only to be
  // written again is kept in this form, so that each later reading agrees.
  [[nodiscard]] Value asWritten(const Value& value) const;
};

}  // namespace vorlix

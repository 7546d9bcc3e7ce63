// Any text read as YAML: the reader either gives a value or throws YamlError,
// and whatever it gives can be written again.

#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "utils/yaml_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlix;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  YamlConverter yaml;
  Value value;
  try {
    value = yaml.toDynamicUnCatch(text);
  } catch (const YamlError&) {
    // Any other exception escapes and is reported as a crash.
    return 0;
  }
  if (const Map* map = value.map()) (void)yaml.toYaml(*map);
  (void)value.toText();
  // toMap reads the same text and must never throw.
  (void)yaml.toMap(text);
  return 0;
}

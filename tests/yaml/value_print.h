#pragma once
// Readable values in test failure messages.

#include <ostream>

#include "utils/value.h"

namespace vorlix {

inline void PrintTo(const Value& value, std::ostream* out) {
  static const char* const kTypes[] = {"null", "text", "int", "decimal", "bool", "list", "map"};
  *out << kTypes[static_cast<int>(value.type())] << " " << value.toText();
}

inline void PrintTo(const Map& map, std::ostream* out) { PrintTo(Value(map), out); }

}  // namespace vorlix

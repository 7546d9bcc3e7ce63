#pragma once
// Plain scalars under the YAML 1.2 core schema and the character rules of a
// YAML stream; shared by the YAML writer and reader.

#include <cstdint>
#include <string_view>

#include "utils/value.h"

namespace vorlix::yaml {

// What an unquoted scalar stands for: null ("", "~", null/Null/NULL), a
// boolean (true/True/TRUE, false/False/FALSE), an integer (decimal with an
// optional sign, "0o" octal, "0x" hexadecimal), a decimal number (fractions,
// exponents, .inf and .nan in their three spellings) or else the text itself.
// Integers beyond 64 bits become decimal numbers.
[[nodiscard]] Value resolvePlain(std::string_view text);
// Whether resolvePlain gives the text itself.
[[nodiscard]] bool isPlainText(std::string_view text);

// Decodes the UTF-8 sequence at text[pos] and moves pos past it; -1 (pos
// unchanged) for an invalid, overlong or surrogate sequence.
[[nodiscard]] int32_t decodeUtf8(std::string_view text, size_t& pos);
[[nodiscard]] bool isValidUtf8(std::string_view text);

// A character that may appear as it is in a YAML stream (tab, line feed,
// carriage return and the printable ranges).
[[nodiscard]] bool isPrintable(int32_t c);

}  // namespace vorlix::yaml

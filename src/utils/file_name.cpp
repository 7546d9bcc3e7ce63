/*
 * Maps text to a file-name part by keeping ASCII letters, digits and "." and writing one "-" for
 * each other character. Non-ASCII bytes are read as UTF-8: utf8Length measures a valid sequence so
 * the whole character costs one dash, and an invalid byte costs one dash of its own.
 */
#include "utils/file_name.h"

#include <cstdint>

namespace vorlix {

namespace {

bool isKept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
}

// Length of the valid UTF-8 sequence starting at text[i], or 1 when the bytes
// there do not form one.
size_t utf8Length(std::string_view text, size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t length = 0;
  uint32_t minimum = 0;
  uint32_t codePoint = 0;
  // Lead bytes C0, C1 and F5 and above can only start overlong or out-of-range sequences, so they
  // count as single bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
    codePoint = lead & 0x07;
  } else {
    return 1;
  }
  // A sequence cut off by the end of the text counts as one byte.
  if (i + length > text.size()) return 1;
  for (size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 1;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  // Rejects overlong forms, values above U+10FFFF and surrogates: E0 80 80 gives three dashes, not
  // one.
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return 1;
  }
  return length;
}

}  // namespace

std::string fileNameRegExp(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (isKept(c)) {
      result += static_cast<char>(c);
      ++i;
      continue;
    }
    result += '-';
    // An ASCII byte outside the kept set is always one character.
    i += c < 0x80 ? 1 : utf8Length(text, i);
  }
  return result;
}

}  // namespace vorlix

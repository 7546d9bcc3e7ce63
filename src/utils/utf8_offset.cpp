/*
 * Counts and locates characters in UTF-8 text by passing over continuation bytes (10xxxxxx); lead
 * bytes are not checked any further.
 */
#include "utils/utf8_offset.h"

namespace vorlix {
namespace {

bool continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

}  // namespace

int utf8Length(std::string_view text) {
  int count = 0;
  for (char byte : text) {
    if (!continuation(byte)) ++count;
  }
  return count;
}

std::size_t utf8ByteOffset(std::string_view text, int characters) {
  if (characters <= 0) return 0;
  std::size_t offset = 0;
  int seen = 0;
  while (offset < text.size()) {
    if (!continuation(text[offset])) {
      // With "aé" and 1, the lead byte of é is found at offset 1; with 2 the loop runs out and 3
      // is returned.
      if (seen == characters) return offset;
      ++seen;
    }
    ++offset;
  }
  return text.size();
}

}  // namespace vorlix

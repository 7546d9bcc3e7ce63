#include "utils/crc_pass.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>

#include "utils/log.h"

namespace vorlix {
namespace {

constexpr std::string_view kTag = "crcPass";

// Number of characters (code points) of a UTF-8 text.
size_t characterCount(std::string_view text) {
  size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Byte offset of the character with the given index.
size_t byteOffsetOfCharacter(std::string_view text, size_t index) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == index) return i;
      ++seen;
    }
  }
  return text.size();
}

}  // namespace

uint32_t crc32Of(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes the length as uInt; feed large inputs in pieces.
  while (!bytes.empty()) {
    const size_t piece = std::min<size_t>(bytes.size(), 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(piece));
    bytes.remove_prefix(piece);
  }
  return static_cast<uint32_t>(crc);
}

namespace {

// The last crcLength digits of the decimal CRC of body, viewed in buffer;
// empty when crcLength is below 1 or the decimal CRC is shorter.
std::string_view checkDigits(std::string_view body, int crcLength, char (&buffer)[16]) {
  if (crcLength < 1) return {};
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, crc32Of(body));
  const size_t digits = static_cast<size_t>(result.ptr - buffer);
  if (digits < static_cast<size_t>(crcLength)) return {};
  return std::string_view(result.ptr - crcLength, static_cast<size_t>(crcLength));
}

}  // namespace

std::string crcDigits(std::string_view body, int crcLength) {
  char buffer[16];
  return std::string(checkDigits(body, crcLength, buffer));
}

bool crcPass(int crcLength, int idLength, std::string_view text) {
  const size_t length = characterCount(text);
  if (Log::debugEnabled()) {
    Log::d(kTag, "text length: " + std::to_string(length) + ", idLength: " +
                     std::to_string(idLength) + ", crcLength: " + std::to_string(crcLength));
  }
  if (text.empty() || idLength <= 0 || length != static_cast<size_t>(idLength)) return false;
  if (crcLength < 0 || crcLength > idLength) return false;

  // Rules without check digits (crcLength 0) accept any text of the right length.
  if (crcLength > 0) {
    const size_t checkStart = static_cast<size_t>(idLength - crcLength);
    // Plain ASCII (as codes are) has one byte per character.
    const size_t split =
        length == text.size() ? checkStart : byteOffsetOfCharacter(text, checkStart);
    char buffer[16];
    const std::string_view expected = checkDigits(text.substr(0, split), crcLength, buffer);
    // A CRC with fewer decimal digits than crcLength has no check part to match.
    if (expected.empty() || text.substr(split) != expected) return false;
  }
  Log::d(kTag, "crcVal: true");
  return true;
}

}  // namespace vorlix

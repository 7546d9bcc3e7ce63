/*
 * Converts bytes to and from standard Base64 text. Encoding splits each 3-byte group into four
 * 6-bit indices into kAlphabet and pads a short tail with '='. Decoding looks each character up in
 * a 256-entry table built at compile time from the same alphabet, and returns nullopt on any
 * character, length or pad bit it does not accept.
 */
#include "utils/crypt/base64.h"

#include <array>

namespace vorlix {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 0xff;

// Every byte value starts as kInvalid, and only the 64 alphabet characters get their index, so '='
// and every other character read as invalid.
constexpr std::array<uint8_t, 256> makeDecodeTable() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
  return table;
}

constexpr std::array<uint8_t, 256> kDecodeTable = makeDecodeTable();

}  // namespace

std::string base64Encode(std::span<const uint8_t> bytes) {
  std::string text;
  // Four characters for each started 3-byte group: 5 bytes reserve (5+2)/3*4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 0x3f];
    text += kAlphabet[(group >> 6) & 0x3f];
    text += kAlphabet[group & 0x3f];
  }
  // Handles a 1- or 2-byte tail. For example, the single byte 0xff gives group 0xff0000, then
  // indices 63 and 48, and so "/w==".
  size_t rest = bytes.size() - i;
  if (rest == 1) {
    uint32_t group = uint32_t(bytes[i]) << 16;
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 0x3f];
    text += "==";
  } else if (rest == 2) {
    uint32_t group = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8;
    text += kAlphabet[group >> 18];
    text += kAlphabet[(group >> 12) & 0x3f];
    text += kAlphabet[(group >> 6) & 0x3f];
    text += '=';
  }
  return text;
}

std::optional<Bytes> base64Decode(std::string_view text) {
  // Only whole groups of four are accepted, so unpadded "/w" is refused, while empty text gives
  // empty bytes.
  if (text.size() % 4 != 0) return std::nullopt;
  Bytes bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may end in one or two pad characters.
    size_t pads = 0;
    // Only positions 2 and 3 of the last group decide the pads. An '=' anywhere else, as in "A=B="
    // or in an earlier group, reaches the table and fails as invalid.
    if (last && text[i + 3] == '=') pads = text[i + 2] == '=' ? 2 : 1;
    uint32_t group = 0;
    for (size_t j = 0; j < 4 - pads; ++j) {
      uint8_t value = kDecodeTable[static_cast<uint8_t>(text[i + j])];
      if (value == kInvalid) return std::nullopt;
      group |= uint32_t(value) << (18 - 6 * j);
    }
    bytes.push_back(static_cast<uint8_t>(group >> 16));
    if (pads == 2) {
      if (group & 0xffff) return std::nullopt;  // non-zero pad bits
      break;
    }
    bytes.push_back(static_cast<uint8_t>(group >> 8));
    if (pads == 1) {
      // With one pad, three characters carry 18 bits but only 16 are data, so the 2 extra low bits
      // must be zero.
      if (group & 0xff) return std::nullopt;
      break;
    }
    bytes.push_back(static_cast<uint8_t>(group));
  }
  return bytes;
}

}  // namespace vorlix

/*
 * Implements the wiping assignments of SecureBytes and the hex conversions. Both assignments wipe
 * the bytes a SecureBytes holds before replacing them. A move also empties its source, so the
 * source's destructor has nothing left to wipe.
 */
#include "utils/crypt/bytes.h"

#include <openssl/crypto.h>

namespace vorlix {

SecureBytes& SecureBytes::operator=(const SecureBytes& other) {
  if (this != &other) {
    // Wipe before overwriting, since the vector's assignment may reuse or release the old storage,
    // and the old secret must not remain in it.
    wipe();
    _data = other._data;
  }
  return *this;
}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
  if (this != &other) {
    wipe();
    _data = std::move(other._data);
    other._data.clear();
  }
  return *this;
}

void SecureBytes::wipe() noexcept {
  // OPENSSL_cleanse is a clearing write the compiler does not remove as dead. An empty buffer has
  // nothing to clear.
  if (!_data.empty()) OPENSSL_cleanse(_data.data(), _data.size());
}

std::string toHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0f];
  }
  return hex;
}

// Accepts digits in either case. On odd length or a non-hex character it returns false and leaves
// out as it was, because the result is built in a local and moved in only on success.
bool fromHex(std::string_view hex, Bytes& out) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return false;
  Bytes bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = nibble(hex[i]);
    int low = nibble(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  out = std::move(bytes);
  return true;
}

}  // namespace vorlix

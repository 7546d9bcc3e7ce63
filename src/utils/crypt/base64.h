#pragma once
// Base64 in the standard alphabet with "=" padding (RFC 4648 section 4).
// Decoding is strict: a character outside the alphabet, a missing or misplaced
// pad, or non-zero pad bits make the text invalid.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "utils/crypt/bytes.h"

namespace vorlix {

std::string base64Encode(std::span<const uint8_t> bytes);
[[nodiscard]] std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace vorlix

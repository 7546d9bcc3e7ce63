#pragma once
// Check digits of participant ids, credentials and participation codes.
//
// The last crcLength characters of an id are the last crcLength decimal
// digits of the CRC-32 (zlib) of everything before them, separators included.

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlix {

// The CRC-32 of the bytes (ISO HDLC / zlib; "123456789" gives 0xCBF43926).
uint32_t crc32Of(std::string_view bytes);

// The check digits for the text in front of them: the last crcLength digits
// of the decimal CRC-32 of body. Empty when crcLength is below 1 or the
// decimal CRC has fewer digits than crcLength.
std::string crcDigits(std::string_view body, int crcLength);

// true when text has exactly idLength characters and its last crcLength
// characters are the check digits of the rest. An empty text, idLength 0, a
// crcLength below 0 or above idLength and a CRC with fewer decimal digits than
// crcLength all give false; crcLength 0 (no check digits) passes any text of
// the right length. Only lengths are logged, never the text.
bool crcPass(int crcLength, int idLength, std::string_view text);

}  // namespace vorlix

#pragma once
// The raw symmetric primitives under MyAesCrypt and MyEcCrypt, on OpenSSL's
// EVP interface with the algorithm objects fetched once per program run.
// Every function throws CryptoError when the library fails or a key, IV or
// length does not fit the algorithm.

#include <span>

#include "utils/crypt/bytes.h"

namespace vorlix {

// AES-256 in CTR mode with the whole 16-byte counter block incremented as one
// big-endian number. Encryption and decryption are the same; out must be
// as long as in and may be the same buffer.
void aes256Ctr(std::span<const uint8_t> key, std::span<const uint8_t> counterBlock,
               std::span<const uint8_t> in, std::span<uint8_t> out);
Bytes aes256Ctr(std::span<const uint8_t> key, std::span<const uint8_t> counterBlock,
                std::span<const uint8_t> data);

// AES-256 in CBC mode without padding; the data must be whole blocks. The
// output spans must be as long as the input and may be the same buffer.
void aes256CbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                      std::span<const uint8_t> plaintext, std::span<uint8_t> out);
Bytes aes256CbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                       std::span<const uint8_t> plaintext);
void aes256CbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                      std::span<const uint8_t> ciphertext, std::span<uint8_t> out);
SecureBytes aes256CbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                             std::span<const uint8_t> ciphertext);

// out must be 32 bytes.
void hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data,
                std::span<uint8_t> out);
Bytes hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data);
SecureBytes sha256(std::span<const uint8_t> data);
Bytes md5(std::span<const uint8_t> data);

}  // namespace vorlix

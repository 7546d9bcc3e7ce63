#pragma once
// The cryptography of an encrypted store. Two keys are derived from the
// 32-byte store key with HKDF-SHA-256, salted with the store's own random
// salt: one for AES-256-GCM (info "vorlix store records") and one for
// HMAC-SHA-256 (info "vorlix store ids"). A record is located by the HMAC of
// its encoded key and sealed, key and value together, as
//   nonce (12 random bytes) | ciphertext | GCM tag (16 bytes)
// with the record's id as additional data, so a sealed record moved under
// another id no longer opens.
//
// GCM runs through OpenSSL's GCM128 mode functions on an AES-256 block
// context made once: a store opens every record when it is opened, and the
// full cipher interface costs more than twice as much per short record in
// parameter handling alone.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "utils/crypt/bytes.h"

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;
typedef struct evp_mac_ctx_st EVP_MAC_CTX;
typedef struct gcm128_context GCM128_CONTEXT;

namespace vorlix {

class RecordSealer {
 public:
  static constexpr size_t keySize = 32;
  static constexpr size_t saltSize = 16;
  static constexpr size_t idSize = 32;
  static constexpr size_t nonceSize = 12;
  static constexpr size_t tagSize = 16;
  static constexpr size_t overhead = nonceSize + tagSize;

  RecordSealer() = default;
  ~RecordSealer();
  RecordSealer(const RecordSealer&) = delete;
  RecordSealer& operator=(const RecordSealer&) = delete;

  // False when the key has the wrong size or OpenSSL fails.
  bool init(std::span<const uint8_t> storeKey, std::span<const uint8_t> salt);

  // HMAC-SHA-256 of data under the id key.
  bool recordId(std::string_view data, uint8_t (&id)[idSize]);
  // Appends the sealed form of plaintext to out.
  bool seal(std::string_view plaintext, std::span<const uint8_t> aad, const uint8_t* nonce,
            std::string& out);
  // Opens a sealed record into plaintext; false when the tag does not match
  // (wrong key, damaged or moved record).
  bool open(std::span<const uint8_t> sealed, std::span<const uint8_t> aad, std::string& plaintext);

 private:
  // The AES-256 block cipher under the record key, handed to the GCM mode
  // functions; failed notes a block that could not be encrypted.
  struct BlockCipher {
    EVP_CIPHER_CTX* ctx = nullptr;
    bool failed = false;
  };
  BlockCipher _block;
  GCM128_CONTEXT* _gcm = nullptr;
  EVP_MAC_CTX* _mac = nullptr;

  static void encryptBlock(const unsigned char in[16], unsigned char out[16], const void* key);
};

// Fresh random bytes for nonces and salts; false when the source fails.
bool fillRandom(uint8_t* out, size_t count);

}  // namespace vorlix

#pragma once
// Field encryption between two X25519 parties (AES-256-CTR under the raw
// shared secret) and the password protection of private keys
// (AES-256-CBC with HMAC-SHA-256 under SHA-256 of the password bytes).

#include <span>
#include <string>
#include <string_view>

#include "utils/crypt/bytes.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix {

// The wallet password as UTF-16 code units; each contributes its low byte.
using PasswordUnits = std::u16string;
PasswordUnits passwordFromUtf8(std::string_view utf8);
SecureBytes passwordBytes(const PasswordUnits& password);

class MyAesCrypt {
 public:
  // "Base64(counter block):Base64(ciphertext)".
  static std::string encryptMessage(const KeyPairX& own, std::string_view plaintext,
                                    const PublicKey& peer);
  // Same with a given 16-byte counter block (fixed-vector tests).
  static std::string encryptMessageWithCounter(const KeyPairX& own, std::string_view plaintext,
                                               const PublicKey& peer,
                                               std::span<const uint8_t> counterBlock);
  // Throws CryptoError on invalid Base64, a counter block that is not 16
  // bytes, malformed UTF-8 after decryption or a failed key agreement (logged
  // as a warning first). The plaintext is never logged.
  static std::string decryptMessage(const KeyPairX& own, std::string_view encrypted,
                                    const PublicKey& peer);

  // 16 fresh random bytes in Base64.
  static std::string aesCreateIV();

  // nonce(16) | HMAC-SHA-256(ciphertext)(32) | AES-256-CBC(PKCS #7) ciphertext.
  static Bytes encryptKey(std::span<const uint8_t> data, const PasswordUnits& password);
  static Bytes encryptKeyWithNonce(std::span<const uint8_t> data, const PasswordUnits& password,
                                   std::span<const uint8_t> nonce);
  // Throws AuthenticationError on a MAC mismatch (checked before decrypting)
  // and CryptoError on other faults: a blob too short for nonce and MAC, a
  // ciphertext that is not whole blocks, bad PKCS #7 padding.
  static SecureBytes decryptKey(std::span<const uint8_t> blob, const PasswordUnits& password);
};

// Secure random bytes from the operating system.
Bytes randomBytes(size_t count);

}  // namespace vorlix

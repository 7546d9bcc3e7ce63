#pragma once
// Key pairs, the combined public-key text, key identifiers, Ed25519
// signatures and X25519 key agreement. Every operation runs inline; the
// only state kept is the library's key objects, reused for speed.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "utils/crypt/bytes.h"

namespace vorlix {

enum class KeyType { x25519, ed25519 };

struct PublicKey {
  Bytes bytes;
  KeyType type = KeyType::x25519;
  bool operator==(const PublicKey& other) const = default;
};

// The library's key object for a private key, made on first use and kept
// with the pair (shared by its copies) so that repeated signing or key
// agreement does not derive it again. It remembers the bytes it was made
// from and is made anew when the pair's private key has changed.
class PrivateKeyHandle;

struct KeyPairX {
  SecureBytes privateKey;  // clamped, 32 bytes
  PublicKey publicKey;
  mutable std::shared_ptr<const PrivateKeyHandle> handle{};
};

struct KeyPairEd {
  SecureBytes seed;  // the RFC 8032 private seed, 32 bytes
  PublicKey publicKey;
  mutable std::shared_ptr<const PrivateKeyHandle> handle{};
};

// The two keys read from a combined public-key text; either may be missing.
struct PublicKeys {
  std::optional<PublicKey> x;
  std::optional<PublicKey> ed;
};

class MyEcCrypt {
 public:
  // Fresh pairs from the system's secure random source; nothing after an
  // error, which is logged.
  static std::optional<KeyPairX> createKeyPairX();
  static std::optional<KeyPairEd> createKeyPairEd();

  // Throw CryptoError("Seed must be 32 bytes") / ("Seed must have 32 bytes").
  static KeyPairX createKeyPairXFromSeed(std::span<const uint8_t> privateKey);
  static KeyPairEd createKeyPairEdFromSeed(std::span<const uint8_t> seed);

  static PublicKey createPublicKeyXFromSeed(std::span<const uint8_t> publicKey);
  static PublicKey createPublicKeyEdFromSeed(std::span<const uint8_t> publicKey);

  // Base64 of the Ed25519 then the X25519 public key: 88 characters.
  static std::string concatPublicKeys(const PublicKey& ed, const PublicKey& x);
  // Bytes 0..31 give "Ed", bytes 32.. give "X"; no length check beyond that.
  static PublicKeys createPublicKeysFromConcat(std::span<const uint8_t> bytes);
  // Trims, decodes and splits a combined public-key text; empty keys when the
  // text is not valid Base64.
  static PublicKeys publicKeysFromConcatText(std::string_view text);

  // MD5 of the X25519 public key in 32 lower-case hex digits.
  static std::string hashFromPublicKeyX(const PublicKey& publicKey);

  // Raw X25519 output, used directly as the AES key. Throws
  // std::invalid_argument naming "remotePublicKey" for a non-X25519 key.
  static SecureBytes sharedSecretWithPubKey(const KeyPairX& own, const PublicKey& remotePublicKey);

  // Base64 of the Ed25519 signature over the UTF-8 bytes of text.
  static std::string createSignatureString(std::string_view text, const KeyPairEd& keyPair);
  // False when the signature does not verify; throws CryptoError for a public
  // key that is not 32 bytes ("Invalid public key length"), a signature that
  // is not 64 bytes ("Invalid signature length") or invalid Base64.
  static bool verifySignature(std::string_view text, std::string_view signatureB64,
                              const PublicKey& publicKey);
};

}  // namespace vorlix

/*
 * Provides X25519 key agreement and Ed25519 signing on OpenSSL, along with key generation and
 * public-key encoding. Each key pair carries its raw private bytes and a shared PrivateKeyHandle
 * that caches the library key built from them. privateKeyOf rebuilds that handle whenever it is
 * missing or was made from other bytes. Public keys are kept as raw bytes with a type, and
 * publicKeyObject turns them into library objects through a small per-thread cache. Failures
 * throw, while createKeyPairX and createKeyPairEd log instead and return an empty optional.
 */
#include "utils/crypt/my_ec_crypt.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "utils/crypt/aes_primitives.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/crypto_error.h"
#include "utils/log.h"

namespace vorlix {

// Owns one library private key together with a wiped copy of the bytes it was built from, so a
// holder can tell whether it still matches. Copying is deleted because the destructor frees _pkey.
class PrivateKeyHandle {
 public:
  PrivateKeyHandle(std::span<const uint8_t> raw, EVP_PKEY* pkey) : _raw(raw), _pkey(pkey) {}
  ~PrivateKeyHandle() { EVP_PKEY_free(_pkey); }
  PrivateKeyHandle(const PrivateKeyHandle&) = delete;
  PrivateKeyHandle& operator=(const PrivateKeyHandle&) = delete;

  // Compares length, then content in constant time, against the stored raw bytes.
  [[nodiscard]] bool madeFrom(std::span<const uint8_t> raw) const {
    return raw.size() == _raw.size() && CRYPTO_memcmp(raw.data(), _raw.data(), raw.size()) == 0;
  }
  [[nodiscard]] EVP_PKEY* pkey() const { return _pkey; }

 private:
  SecureBytes _raw;
  EVP_PKEY* _pkey;
};

namespace {

constexpr size_t kKeySize = 32;
constexpr size_t kSignatureSize = 64;
constexpr char kTag[] = "MyEcCrypt";

// Library failures leave entries in the thread's error queue; drop them so
// that they do not show up under a later, unrelated call.
[[noreturn]] void fail(const std::string& message) {
  ERR_clear_error();
  throw CryptoError(message);
}

struct PkeyFree {
  void operator()(EVP_PKEY* pkey) const { EVP_PKEY_free(pkey); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// The handle is const and held through shared_ptr, so several holders can share one library key.
std::shared_ptr<const PrivateKeyHandle> makeHandle(const char* type, std::span<const uint8_t> raw) {
  EVP_PKEY* pkey = EVP_PKEY_new_raw_private_key_ex(nullptr, type, nullptr, raw.data(), raw.size());
  if (!pkey) fail(std::string("Invalid ") + type + " private key");
  return std::make_shared<const PrivateKeyHandle>(raw, pkey);
}

// Creates or replaces the handle on demand: once a pair's raw bytes change, madeFrom fails and the
// bytes are imported again. The returned pointer stays valid as long as the handle does.
EVP_PKEY* privateKeyOf(std::shared_ptr<const PrivateKeyHandle>& handle, const char* type,
                       const SecureBytes& raw) {
  if (!handle || !handle->madeFrom(raw.span())) handle = makeHandle(type, raw.span());
  return handle->pkey();
}

using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// The library's key object for a public key. The last few used (a server's
// key, a peer's) are kept, so that checking a server's answers or encrypting
// for the same peer again does not import the same bytes again; public keys
// only. Per thread, as the key objects are not shared between threads.
PkeyPtr publicKeyObject(KeyType type, std::span<const uint8_t> bytes) {
  struct Entry {
    KeyType type;
    Bytes bytes;
    PkeyPtr pkey;
    uint64_t lastUse;
  };
  constexpr size_t kEntries = 8;
  // These are thread_local, so each thread has its own entries and counter with no locking;
  // entries live until the thread exits.
  thread_local std::vector<Entry> entries;
  thread_local uint64_t useCounter = 0;
  // The counter grows on every call, hits included, so lastUse orders entries by most recent use.
  ++useCounter;
  // Adds a reference before wrapping, so the cache and the caller each free only their own
  // reference.
  auto shared = [](EVP_PKEY* pkey) {
    EVP_PKEY_up_ref(pkey);
    return PkeyPtr(pkey);
  };
  for (Entry& entry : entries) {
    // A match needs both the type and the exact bytes, so the same 32 bytes as X25519 and as
    // Ed25519 are separate entries.
    if (entry.type == type &&
        std::equal(bytes.begin(), bytes.end(), entry.bytes.begin(), entry.bytes.end())) {
      entry.lastUse = useCounter;
      return shared(entry.pkey.get());
    }
  }
  PkeyPtr pkey(EVP_PKEY_new_raw_public_key_ex(nullptr,
                                              type == KeyType::x25519 ? "X25519" : "ED25519",
                                              nullptr, bytes.data(), bytes.size()));
  // Bytes the library cannot import are not cached and give null, and the caller decides what to
  // do about it.
  if (!pkey) {
    ERR_clear_error();
    return nullptr;
  }
  Entry entry{type, Bytes(bytes.begin(), bytes.end()), shared(pkey.get()), useCounter};
  // Once there are 8 entries, the least recently used one is overwritten, which drops its
  // reference.
  if (entries.size() < kEntries) {
    entries.push_back(std::move(entry));
  } else {
    auto oldest =
        std::min_element(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
    *oldest = std::move(entry);
  }
  return pkey;
}

Bytes rawPublicKey(EVP_PKEY* pkey) {
  Bytes publicKey(kKeySize);
  size_t length = publicKey.size();
  if (!EVP_PKEY_get_raw_public_key(pkey, publicKey.data(), &length) || length != kKeySize) {
    fail("Cannot read the public key");
  }
  return publicKey;
}

SecureBytes randomSeed() {
  SecureBytes seed(kKeySize);
  // Private key seeds come from OpenSSL's generator for private values.
  if (RAND_priv_bytes(seed.data(), static_cast<int>(seed.size())) != 1) {
    fail("No random bytes available");
  }
  return seed;
}

// Strips ASCII whitespace at both ends. All-whitespace text becomes empty, which decodes to empty
// bytes and so to no keys.
std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(kSpace);
  return text.substr(begin, end - begin + 1);
}

}  // namespace

// Generation failures are logged as errors and returned as nullopt instead of thrown.
std::optional<KeyPairX> MyEcCrypt::createKeyPairX() {
  try {
    return createKeyPairXFromSeed(randomSeed().span());
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("createKeyPairX; error: ") + error.what());
    return std::nullopt;
  }
}

std::optional<KeyPairEd> MyEcCrypt::createKeyPairEd() {
  try {
    return createKeyPairEdFromSeed(randomSeed().span());
  } catch (const std::exception& error) {
    Log::e(kTag, std::string("createKeyPairEd; error: ") + error.what());
    return std::nullopt;
  }
}

KeyPairX MyEcCrypt::createKeyPairXFromSeed(std::span<const uint8_t> privateKey) {
  if (privateKey.size() != kKeySize) throw CryptoError("Seed must be 32 bytes");
  SecureBytes clamped(privateKey);
  // X25519 clamping clears the low 3 bits of byte 0, clears bit 7 of byte 31 and sets its bit 6. A
  // byte 0 of 0xff becomes 0xf8, and a byte 31 of 0x00 becomes 0x40.
  clamped[0] &= 0xf8;
  clamped[31] &= 0x7f;
  clamped[31] |= 0x40;
  // The clamped value is what is stored, so the handle and the public key come from the same
  // bytes.
  KeyPairX pair{std::move(clamped), {}};
  EVP_PKEY* pkey = privateKeyOf(pair.handle, "X25519", pair.privateKey);
  pair.publicKey = PublicKey{rawPublicKey(pkey), KeyType::x25519};
  return pair;
}

KeyPairEd MyEcCrypt::createKeyPairEdFromSeed(std::span<const uint8_t> seed) {
  if (seed.size() != kKeySize) throw CryptoError("Seed must have 32 bytes");
  // The Ed25519 seed is stored unchanged, and the library expands it into the signing key itself.
  KeyPairEd pair{SecureBytes(seed), {}};
  EVP_PKEY* pkey = privateKeyOf(pair.handle, "ED25519", pair.seed);
  pair.publicKey = PublicKey{rawPublicKey(pkey), KeyType::ed25519};
  return pair;
}

PublicKey MyEcCrypt::createPublicKeyXFromSeed(std::span<const uint8_t> publicKey) {
  // Only wraps the bytes; length and validity are checked later, by the calls that use the key.
  return PublicKey{Bytes(publicKey.begin(), publicKey.end()), KeyType::x25519};
}

PublicKey MyEcCrypt::createPublicKeyEdFromSeed(std::span<const uint8_t> publicKey) {
  return PublicKey{Bytes(publicKey.begin(), publicKey.end()), KeyType::ed25519};
}

std::string MyEcCrypt::concatPublicKeys(const PublicKey& ed, const PublicKey& x) {
  // Puts the Ed key first and the X key second in one Base64 string; createPublicKeysFromConcat
  // splits them back in that order.
  Bytes both = ed.bytes;
  both.insert(both.end(), x.bytes.begin(), x.bytes.end());
  return base64Encode(both);
}

PublicKeys MyEcCrypt::createPublicKeysFromConcat(std::span<const uint8_t> bytes) {
  PublicKeys keys;
  // Splits at 32 bytes: 64 bytes give both keys, 32 bytes give only the Ed key, and fewer give
  // neither. Everything after the first 32 bytes becomes the X key, whatever its length.
  if (bytes.size() >= kKeySize) keys.ed = createPublicKeyEdFromSeed(bytes.first(kKeySize));
  if (bytes.size() > kKeySize) keys.x = createPublicKeyXFromSeed(bytes.subspan(kKeySize));
  return keys;
}

PublicKeys MyEcCrypt::publicKeysFromConcatText(std::string_view text) {
  auto bytes = base64Decode(trim(text));
  // Invalid Base64 gives an empty PublicKeys instead of an error.
  if (!bytes) return {};
  return createPublicKeysFromConcat(*bytes);
}

std::string MyEcCrypt::hashFromPublicKeyX(const PublicKey& publicKey) {
  // Gives 32 lowercase hex characters of MD5 over the raw public key bytes.
  return toHex(md5(publicKey.bytes));
}

SecureBytes MyEcCrypt::sharedSecretWithPubKey(const KeyPairX& own,
                                              const PublicKey& remotePublicKey) {
  // This is std::invalid_argument, not CryptoError, so callers catching only CryptoError miss it;
  // decryptMessage wraps it.
  if (remotePublicKey.type != KeyType::x25519) {
    throw std::invalid_argument("remotePublicKey: expected an X25519 public key");
  }
  // Uses the own key through its cached handle and the peer key through the per-thread cache. A
  // peer the library cannot import fails before any context is made.
  EVP_PKEY* ownKey = privateKeyOf(own.handle, "X25519", own.privateKey);
  PkeyPtr peer = publicKeyObject(KeyType::x25519, remotePublicKey.bytes);
  if (!peer) fail("Invalid X25519 public key");
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(
      EVP_PKEY_CTX_new_from_pkey(nullptr, ownKey, nullptr));
  SecureBytes secret(kKeySize);
  size_t length = secret.size();
  // The library refuses a peer key of small order, whose result would be all zeros.
  if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 ||
      EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(ctx.get(), secret.data(), &length) != 1 || length != kKeySize) {
    fail("X25519 key agreement failed");
  }
  return secret;
}

std::string MyEcCrypt::createSignatureString(std::string_view text, const KeyPairEd& keyPair) {
  EVP_PKEY* key = privateKeyOf(keyPair.handle, "ED25519", keyPair.seed);
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 signs the whole text in one DigestSign call with no separate digest. The 64-byte
  // signature becomes 88 Base64 characters.
  uint8_t signature[kSignatureSize];
  size_t length = sizeof signature;
  const auto bytes = asBytes(text);
  if (!ctx ||
      EVP_DigestSignInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, key, nullptr) != 1 ||
      EVP_DigestSign(ctx.get(), signature, &length, bytes.data(), bytes.size()) != 1 ||
      length != kSignatureSize) {
    fail("Ed25519 signing failed");
  }
  return base64Encode(signature);
}

bool MyEcCrypt::verifySignature(std::string_view text, std::string_view signatureB64,
                                const PublicKey& publicKey) {
  // Malformed input throws. Only a well-formed signature that fails verification, or a key the
  // library cannot import, returns false.
  if (publicKey.bytes.size() != kKeySize) throw CryptoError("Invalid public key length");
  auto signature = base64Decode(signatureB64);
  if (!signature) throw CryptoError("Invalid signature encoding");
  if (signature->size() != kSignatureSize) throw CryptoError("Invalid signature length");
  PkeyPtr key = publicKeyObject(KeyType::ed25519, publicKey.bytes);
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  const auto bytes = asBytes(text);
  // The library rejects an S not below the group order and an R or key that
  // is not a curve point.
  bool valid = key && ctx &&
               EVP_DigestVerifyInit_ex(ctx.get(), nullptr, nullptr, nullptr, nullptr, key.get(),
                                       nullptr) == 1 &&
               EVP_DigestVerify(ctx.get(), signature->data(), signature->size(), bytes.data(),
                                bytes.size()) == 1;
  // A false result leaves nothing in the error queue for later calls to see.
  if (!valid) ERR_clear_error();
  return valid;
}

}  // namespace vorlix

/*
 * Implements the store sealer. init derives the record key and the id key with hkdf and builds an
 * AES-256 ECB context without padding as the single-block cipher. It then wraps that context in a
 * GCM128 context through encryptBlock and keys an HMAC context. init must succeed once before
 * recordId, seal or open can do anything. seal and open reset the block failure flag, set the
 * nonce as IV and feed the additional data before running the cipher, so a block failure reported
 * through encryptBlock fails the call. fillRandom supplies the nonces and salts.
 */
#include "objects/storage/record_sealer.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/modes.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

namespace vorlix {

namespace {

bool hkdf(std::span<const uint8_t> key, std::span<const uint8_t> salt, std::string_view info,
          SecureBytes& out) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  if (!kdf) return false;
  EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
  // The context keeps its own reference to the algorithm, so the fetched handle can be freed at
  // once.
  EVP_KDF_free(kdf);
  if (!ctx) return false;
  // A writable array, as the parameter constructor takes char*; a size of 0 makes OpenSSL take the
  // string's own length.
  char digest[] = "SHA256";
  // The parameters only point at key, salt and info, which must stay alive until the derive call
  // below.
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_octet_string(
                             OSSL_KDF_PARAM_KEY, const_cast<uint8_t*>(key.data()), key.size()),
                         OSSL_PARAM_construct_octet_string(
                             OSSL_KDF_PARAM_SALT, const_cast<uint8_t*>(salt.data()), salt.size()),
                         OSSL_PARAM_construct_octet_string(
                             OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size()),
                         OSSL_PARAM_construct_end()};
  // 32 bytes: the AES-256 key, and equally the HMAC key.
  out = SecureBytes(RecordSealer::keySize);
  const bool ok = EVP_KDF_derive(ctx, out.data(), out.size(), params) == 1;
  EVP_KDF_CTX_free(ctx);
  return ok;
}

}  // namespace

RecordSealer::~RecordSealer() {
  // Releasing the mode context wipes the hash key it derived.
  if (_gcm) CRYPTO_gcm128_release(_gcm);
  EVP_CIPHER_CTX_free(_block.ctx);
  EVP_MAC_CTX_free(_mac);
}

// GCM calls this for every 16-byte block, with key being the &_block given to CRYPTO_gcm128_new.
// The callback cannot return an error, so it records one in failed, which seal and open check
// afterwards.
void RecordSealer::encryptBlock(const unsigned char in[16], unsigned char out[16],
                                const void* key) {
  // The mode functions pass the key as const; the context is ours.
  auto* block = static_cast<BlockCipher*>(const_cast<void*>(key));
  int length = 0;
  if (EVP_EncryptUpdate(block->ctx, out, &length, in, 16) != 1 || length != 16) {
    block->failed = true;
  }
}

bool RecordSealer::init(std::span<const uint8_t> storeKey, std::span<const uint8_t> salt) {
  // Refuses a key that is not 32 bytes, and refuses a second init on a sealer that is already set
  // up.
  if (storeKey.size() != keySize || _block.ctx) return false;
  SecureBytes recordKey;
  SecureBytes idKey;
  // The same key and salt with two different info texts give two separate keys.
  if (!hkdf(storeKey, salt, "vorlix store records", recordKey) ||
      !hkdf(storeKey, salt, "vorlix store ids", idKey)) {
    return false;
  }

  _block.ctx = EVP_CIPHER_CTX_new();
  if (!_block.ctx ||
      EVP_EncryptInit_ex(_block.ctx, EVP_aes_256_ecb(), nullptr, recordKey.data(), nullptr) != 1 ||
      EVP_CIPHER_CTX_set_padding(_block.ctx, 0) != 1) {
    return false;
  }
  _gcm = CRYPTO_gcm128_new(&_block, &RecordSealer::encryptBlock);
  // Creating the GCM context already encrypts a block to make its hash key, so failed is checked
  // right away.
  if (!_gcm || _block.failed) return false;

  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!mac) return false;
  _mac = EVP_MAC_CTX_new(mac);
  EVP_MAC_free(mac);
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_end()};
  // The MAC context keeps the id key; recordId restarts it for every message.
  return _mac && EVP_MAC_init(_mac, idKey.data(), idKey.size(), params) == 1;
}

bool RecordSealer::recordId(std::string_view data, uint8_t (&id)[idSize]) {
  size_t length = 0;
  // A null key starts a new message under the key given to init.
  return _mac && EVP_MAC_init(_mac, nullptr, 0, nullptr) == 1 &&
         EVP_MAC_update(_mac, reinterpret_cast<const uint8_t*>(data.data()), data.size()) == 1 &&
         EVP_MAC_final(_mac, id, &length, idSize) == 1 && length == idSize;
}

bool RecordSealer::seal(std::string_view plaintext, std::span<const uint8_t> aad,
                        const uint8_t* nonce, std::string& out) {
  // Refused before anything is appended: when there is no sealer, or when a size is past its
  // limit.
  if (!_gcm || plaintext.size() > INT_MAX - 64 || aad.size() > INT_MAX) return false;
  const size_t start = out.size();
  // For example, a 100-byte plaintext appends 12 + 100 + 16 = 128 bytes after what out already
  // held.
  out.resize(start + nonceSize + plaintext.size() + tagSize);
  auto* sealed = reinterpret_cast<uint8_t*>(out.data() + start);
  // The nonce is stored in the clear before the ciphertext, so open can read it back as the IV.
  std::copy(nonce, nonce + nonceSize, sealed);
  _block.failed = false;
  CRYPTO_gcm128_setiv(_gcm, nonce, nonceSize);
  const bool ok = CRYPTO_gcm128_aad(_gcm, aad.data(), aad.size()) == 0 &&
                  CRYPTO_gcm128_encrypt(_gcm, reinterpret_cast<const uint8_t*>(plaintext.data()),
                                        sealed + nonceSize, plaintext.size()) == 0;
  if (ok) CRYPTO_gcm128_tag(_gcm, sealed + nonceSize + plaintext.size(), tagSize);
  // On failure, out is cut back to its old length, so records appended earlier, as
  // writeSealedBatch does, stay intact.
  if (!ok || _block.failed) {
    out.resize(start);
    return false;
  }
  return true;
}

bool RecordSealer::open(std::span<const uint8_t> sealed, std::span<const uint8_t> aad,
                        std::string& plaintext) {
  // A record shorter than 28 bytes cannot hold a nonce and a tag; an empty plaintext seals to
  // exactly 28 bytes.
  if (!_gcm || sealed.size() < overhead || sealed.size() > INT_MAX || aad.size() > INT_MAX) {
    return false;
  }
  const size_t textSize = sealed.size() - overhead;
  plaintext.resize(textSize);
  _block.failed = false;
  // The first 12 bytes of a sealed record are its nonce.
  CRYPTO_gcm128_setiv(_gcm, sealed.data(), nonceSize);
  // finish compares the tag in constant time.
  const bool ok =
      CRYPTO_gcm128_aad(_gcm, aad.data(), aad.size()) == 0 &&
      CRYPTO_gcm128_decrypt(_gcm, sealed.data() + nonceSize,
                            reinterpret_cast<uint8_t*>(plaintext.data()), textSize) == 0 &&
      CRYPTO_gcm128_finish(_gcm, sealed.data() + nonceSize + textSize, tagSize) == 0 &&
      !_block.failed;
  if (!ok) {
    // The bytes decrypted from a record whose tag failed are wiped before the buffer is cleared,
    // so none of them reach the caller.
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    plaintext.clear();
  }
  return ok;
}

bool fillRandom(uint8_t* out, size_t count) {
  while (count > 0) {
    // RAND_bytes takes an int count, so the bytes are drawn in chunks of at most 1 MiB; 2.5 MiB,
    // for example, takes three calls.
    const int chunk = count > (1u << 20) ? (1 << 20) : static_cast<int>(count);
    if (RAND_bytes(out, chunk) != 1) return false;
    out += chunk;
    count -= chunk;
  }
  return true;
}

}  // namespace vorlix

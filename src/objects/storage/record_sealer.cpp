#include "objects/storage/record_sealer.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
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
  EVP_KDF_free(kdf);
  if (!ctx) return false;
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_octet_string(
                             OSSL_KDF_PARAM_KEY, const_cast<uint8_t*>(key.data()), key.size()),
                         OSSL_PARAM_construct_octet_string(
                             OSSL_KDF_PARAM_SALT, const_cast<uint8_t*>(salt.data()), salt.size()),
                         OSSL_PARAM_construct_octet_string(
                             OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size()),
                         OSSL_PARAM_construct_end()};
  out = SecureBytes(RecordSealer::keySize);
  const bool ok = EVP_KDF_derive(ctx, out.data(), out.size(), params) == 1;
  EVP_KDF_CTX_free(ctx);
  return ok;
}

}  // namespace

RecordSealer::~RecordSealer() {
  EVP_CIPHER_CTX_free(_encrypt);
  EVP_CIPHER_CTX_free(_decrypt);
  EVP_MAC_CTX_free(_mac);
}

bool RecordSealer::init(std::span<const uint8_t> storeKey, std::span<const uint8_t> salt) {
  if (storeKey.size() != keySize || _encrypt) return false;
  SecureBytes recordKey;
  SecureBytes idKey;
  if (!hkdf(storeKey, salt, "vorlix store records", recordKey) ||
      !hkdf(storeKey, salt, "vorlix store ids", idKey)) {
    return false;
  }

  _encrypt = EVP_CIPHER_CTX_new();
  _decrypt = EVP_CIPHER_CTX_new();
  if (!_encrypt || !_decrypt ||
      EVP_EncryptInit_ex(_encrypt, EVP_aes_256_gcm(), nullptr, recordKey.data(), nullptr) != 1 ||
      EVP_DecryptInit_ex(_decrypt, EVP_aes_256_gcm(), nullptr, recordKey.data(), nullptr) != 1) {
    return false;
  }

  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  if (!mac) return false;
  _mac = EVP_MAC_CTX_new(mac);
  EVP_MAC_free(mac);
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_end()};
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
  if (!_encrypt || plaintext.size() > INT_MAX - 64 || aad.size() > INT_MAX) return false;
  const size_t start = out.size();
  out.resize(start + nonceSize + plaintext.size() + tagSize);
  auto* sealed = reinterpret_cast<uint8_t*>(out.data() + start);
  std::copy(nonce, nonce + nonceSize, sealed);
  int length = 0;
  int finalLength = 0;
  const bool ok = EVP_EncryptInit_ex(_encrypt, nullptr, nullptr, nullptr, nonce) == 1 &&
                  EVP_EncryptUpdate(_encrypt, nullptr, &length, aad.data(),
                                    static_cast<int>(aad.size())) == 1 &&
                  EVP_EncryptUpdate(_encrypt, sealed + nonceSize, &length,
                                    reinterpret_cast<const uint8_t*>(plaintext.data()),
                                    static_cast<int>(plaintext.size())) == 1 &&
                  EVP_EncryptFinal_ex(_encrypt, sealed + nonceSize + length, &finalLength) == 1 &&
                  static_cast<size_t>(length + finalLength) == plaintext.size() &&
                  EVP_CIPHER_CTX_ctrl(_encrypt, EVP_CTRL_GCM_GET_TAG, tagSize,
                                      sealed + nonceSize + plaintext.size()) == 1;
  if (!ok) out.resize(start);
  return ok;
}

bool RecordSealer::open(std::span<const uint8_t> sealed, std::span<const uint8_t> aad,
                        std::string& plaintext) {
  if (!_decrypt || sealed.size() < overhead || sealed.size() > INT_MAX || aad.size() > INT_MAX) {
    return false;
  }
  const size_t textSize = sealed.size() - overhead;
  plaintext.resize(textSize);
  int length = 0;
  int finalLength = 0;
  // The tag is copied because the control call takes a writable buffer.
  uint8_t tag[tagSize];
  std::copy(sealed.end() - tagSize, sealed.end(), tag);
  const bool ok =
      EVP_DecryptInit_ex(_decrypt, nullptr, nullptr, nullptr, sealed.data()) == 1 &&
      EVP_DecryptUpdate(_decrypt, nullptr, &length, aad.data(), static_cast<int>(aad.size())) ==
          1 &&
      EVP_DecryptUpdate(_decrypt, reinterpret_cast<uint8_t*>(plaintext.data()), &length,
                        sealed.data() + nonceSize, static_cast<int>(textSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(_decrypt, EVP_CTRL_GCM_SET_TAG, tagSize, tag) == 1 &&
      EVP_DecryptFinal_ex(_decrypt, reinterpret_cast<uint8_t*>(plaintext.data()) + length,
                          &finalLength) == 1;
  if (!ok) {
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    plaintext.clear();
  }
  return ok;
}

bool fillRandom(uint8_t* out, size_t count) {
  while (count > 0) {
    const int chunk = count > (1u << 20) ? (1 << 20) : static_cast<int>(count);
    if (RAND_bytes(out, chunk) != 1) return false;
    out += chunk;
    count -= chunk;
  }
  return true;
}

}  // namespace vorlix

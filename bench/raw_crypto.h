#pragma once
// The floor of an encrypted store's work: raw AES-256-GCM and HMAC-SHA-256
// calls of OpenSSL, with their contexts made once, as the benchmarks set
// beside the store.

#include <openssl/core_names.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "utils/crypt/bytes.h"

namespace vorlix::bench {

// Raw GCM and HMAC calls of the same sizes, with contexts made once.
class RawCrypto {
 public:
  explicit RawCrypto(const vorlix::SecureBytes& key) {
    _encrypt = EVP_CIPHER_CTX_new();
    _decrypt = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(_encrypt, EVP_aes_256_gcm(), nullptr, key.data(), nullptr);
    EVP_DecryptInit_ex(_decrypt, EVP_aes_256_gcm(), nullptr, key.data(), nullptr);
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    _mac = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                           OSSL_PARAM_construct_end()};
    EVP_MAC_init(_mac, key.data(), key.size(), params);
  }
  ~RawCrypto() {
    EVP_CIPHER_CTX_free(_encrypt);
    EVP_CIPHER_CTX_free(_decrypt);
    EVP_MAC_CTX_free(_mac);
  }
  void hmac(const std::string& data, uint8_t* out) {
    size_t length = 0;
    EVP_MAC_init(_mac, nullptr, 0, nullptr);
    EVP_MAC_update(_mac, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    EVP_MAC_final(_mac, out, &length, 32);
  }
  void seal(const std::string& plain, const uint8_t* aad, uint8_t* out) {
    int length = 0;
    uint8_t nonce[12] = {};
    EVP_EncryptInit_ex(_encrypt, nullptr, nullptr, nullptr, nonce);
    EVP_EncryptUpdate(_encrypt, nullptr, &length, aad, 32);
    EVP_EncryptUpdate(_encrypt, out, &length, reinterpret_cast<const uint8_t*>(plain.data()),
                      static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(_encrypt, out + length, &length);
    EVP_CIPHER_CTX_ctrl(_encrypt, EVP_CTRL_GCM_GET_TAG, 16, out + plain.size());
  }
  void open(const uint8_t* record, int size, const uint8_t* aad, uint8_t* out) {
    int length = 0;
    uint8_t tag[16];
    std::copy(record + size - 16, record + size, tag);
    EVP_DecryptInit_ex(_decrypt, nullptr, nullptr, nullptr, record);
    EVP_DecryptUpdate(_decrypt, nullptr, &length, aad, 32);
    EVP_DecryptUpdate(_decrypt, out, &length, record + 12, size - 28);
    EVP_CIPHER_CTX_ctrl(_decrypt, EVP_CTRL_GCM_SET_TAG, 16, tag);
    EVP_DecryptFinal_ex(_decrypt, out + length, &length);
  }

 private:
  EVP_CIPHER_CTX* _encrypt = nullptr;
  EVP_CIPHER_CTX* _decrypt = nullptr;
  EVP_MAC_CTX* _mac = nullptr;
};

}  // namespace vorlix::bench

#pragma once
// The floor of an encrypted store's work: raw AES-256-GCM and HMAC-SHA-256
// calls of OpenSSL, with their contexts made once, as the benchmarks set
// beside the store. GCM goes through the GCM128 mode functions on an AES
// block context, the cheapest way OpenSSL offers for short records (the
// store seals the same way).

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/modes.h>

#include <cstdint>
#include <string>

#include "utils/crypt/bytes.h"

namespace vorlix::bench {

// Raw GCM and HMAC calls of the same sizes, with contexts made once.
class RawCrypto {
 public:
  explicit RawCrypto(const vorlix::SecureBytes& key) {
    _block = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(_block, EVP_aes_256_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(_block, 0);
    _gcm = CRYPTO_gcm128_new(_block, &RawCrypto::encryptBlock);
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    _mac = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string("digest", digest, 0),
                           OSSL_PARAM_construct_end()};
    EVP_MAC_init(_mac, key.data(), key.size(), params);
  }
  ~RawCrypto() {
    CRYPTO_gcm128_release(_gcm);
    EVP_CIPHER_CTX_free(_block);
    EVP_MAC_CTX_free(_mac);
  }
  void hmac(const std::string& data, uint8_t* out) {
    size_t length = 0;
    EVP_MAC_init(_mac, nullptr, 0, nullptr);
    EVP_MAC_update(_mac, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    EVP_MAC_final(_mac, out, &length, 32);
  }
  void seal(const std::string& plain, const uint8_t* aad, uint8_t* out) {
    const uint8_t nonce[12] = {};
    CRYPTO_gcm128_setiv(_gcm, nonce, sizeof nonce);
    CRYPTO_gcm128_aad(_gcm, aad, 32);
    CRYPTO_gcm128_encrypt(_gcm, reinterpret_cast<const uint8_t*>(plain.data()), out, plain.size());
    CRYPTO_gcm128_tag(_gcm, out + plain.size(), 16);
  }
  void open(const uint8_t* record, int size, const uint8_t* aad, uint8_t* out) {
    CRYPTO_gcm128_setiv(_gcm, record, 12);
    CRYPTO_gcm128_aad(_gcm, aad, 32);
    CRYPTO_gcm128_decrypt(_gcm, record + 12, out, static_cast<size_t>(size - 28));
    CRYPTO_gcm128_finish(_gcm, record + size - 16, 16);
  }

 private:
  static void encryptBlock(const unsigned char in[16], unsigned char out[16], const void* key) {
    int length = 0;
    EVP_EncryptUpdate(static_cast<EVP_CIPHER_CTX*>(const_cast<void*>(key)), out, &length, in, 16);
  }

  EVP_CIPHER_CTX* _block = nullptr;
  GCM128_CONTEXT* _gcm = nullptr;
  EVP_MAC_CTX* _mac = nullptr;
};

}  // namespace vorlix::bench

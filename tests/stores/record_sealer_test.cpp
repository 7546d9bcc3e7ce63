// A sealed record is standard AES-256-GCM under the record key that HKDF
// derives from the store key and salt: what the sealer writes opens with
// OpenSSL's own GCM, and what that writes opens with the sealer, so stores
// written by any version of the sealer stay readable.

#include "objects/storage/record_sealer.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "stores/store_test_util.h"

namespace vorlix {
namespace {

using test::testStoreKey;

constexpr uint8_t kSalt[RecordSealer::saltSize] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

// The record key, derived here on its own from the file format's rule.
Bytes recordKey() {
  Bytes out(32);
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
  EVP_KDF_free(kdf);
  SecureBytes key = testStoreKey();
  char digest[] = "SHA256";
  char info[] = "vorlix store records";
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, key.data(), key.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<uint8_t*>(kSalt),
                                        sizeof kSalt),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, info, sizeof info - 1),
      OSSL_PARAM_construct_end()};
  EXPECT_EQ(EVP_KDF_derive(ctx, out.data(), out.size(), params), 1);
  EVP_KDF_CTX_free(ctx);
  return out;
}

// nonce | ciphertext | tag with OpenSSL's GCM; or the plaintext of such a
// record, nothing when its tag does not match.
std::string gcmSeal(const Bytes& key, const std::string& plain, const Bytes& aad,
                    const uint8_t* nonce) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  std::string out(RecordSealer::nonceSize + plain.size() + RecordSealer::tagSize, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(out.data());
  std::copy(nonce, nonce + RecordSealer::nonceSize, bytes);
  int length = 0;
  EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce), 1);
  EXPECT_EQ(EVP_EncryptUpdate(ctx, nullptr, &length, aad.data(), static_cast<int>(aad.size())), 1);
  EXPECT_EQ(EVP_EncryptUpdate(ctx, bytes + RecordSealer::nonceSize, &length,
                              reinterpret_cast<const uint8_t*>(plain.data()),
                              static_cast<int>(plain.size())),
            1);
  EXPECT_EQ(EVP_EncryptFinal_ex(ctx, bytes + RecordSealer::nonceSize + length, &length), 1);
  EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, RecordSealer::tagSize,
                                bytes + RecordSealer::nonceSize + plain.size()),
            1);
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

std::optional<std::string> gcmOpen(const Bytes& key, const std::string& sealed, const Bytes& aad) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(sealed.data());
  const size_t textSize = sealed.size() - RecordSealer::overhead;
  std::string plain(textSize, '\0');
  uint8_t tag[RecordSealer::tagSize];
  std::copy(bytes + sealed.size() - sizeof tag, bytes + sealed.size(), tag);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int length = 0;
  const bool ok =
      EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.data(), bytes) == 1 &&
      EVP_DecryptUpdate(ctx, nullptr, &length, aad.data(), static_cast<int>(aad.size())) == 1 &&
      EVP_DecryptUpdate(ctx, reinterpret_cast<uint8_t*>(plain.data()), &length,
                        bytes + RecordSealer::nonceSize, static_cast<int>(textSize)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, sizeof tag, tag) == 1 &&
      EVP_DecryptFinal_ex(ctx, reinterpret_cast<uint8_t*>(plain.data()) + length, &length) == 1;
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return std::nullopt;
  return plain;
}

TEST(RecordSealer, RecordsAreStandardGcmBothWays) {
  RecordSealer sealer;
  ASSERT_TRUE(sealer.init(testStoreKey().span(), kSalt));
  const Bytes key = recordKey();
  // Lengths around the 16-byte blocks, with the 32-byte ids and other
  // additional data.
  for (size_t size : {0, 1, 15, 16, 17, 26, 31, 32, 33, 47, 64, 100, 1000}) {
    for (size_t aadSize : {size_t{0}, size_t{5}, RecordSealer::idSize}) {
      SCOPED_TRACE("plaintext " + std::to_string(size) + ", additional data " +
                   std::to_string(aadSize));
      std::string plain(size, '\0');
      for (size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 37 + size);
      Bytes aad(aadSize);
      for (size_t i = 0; i < aadSize; ++i) aad[i] = static_cast<uint8_t>(i * 11 + 1);
      uint8_t nonce[RecordSealer::nonceSize];
      for (size_t i = 0; i < sizeof nonce; ++i) nonce[i] = static_cast<uint8_t>(size + aadSize + i);

      std::string sealed = "prefix";
      ASSERT_TRUE(sealer.seal(plain, aad, nonce, sealed));
      ASSERT_EQ(sealed.substr(0, 6), "prefix");
      sealed.erase(0, 6);
      EXPECT_EQ(sealed, gcmSeal(key, plain, aad, nonce));
      EXPECT_EQ(gcmOpen(key, sealed, aad), plain);

      std::string opened;
      ASSERT_TRUE(sealer.open(asBytes(gcmSeal(key, plain, aad, nonce)), aad, opened));
      EXPECT_EQ(opened, plain);

      // Any changed byte, or other additional data, leaves it shut.
      for (size_t at : {size_t{0}, RecordSealer::nonceSize, sealed.size() - 1}) {
        std::string altered = sealed;
        altered[at] = static_cast<char>(altered[at] ^ 0x01);
        EXPECT_FALSE(sealer.open(asBytes(altered), aad, opened)) << "byte " << at;
        EXPECT_TRUE(opened.empty());
      }
      Bytes otherAad = aad;
      otherAad.push_back(0);
      EXPECT_FALSE(sealer.open(asBytes(sealed), otherAad, opened));
    }
  }
}

}  // namespace
}  // namespace vorlix

// Signing and verifying a request text, encrypting a field value and
// protecting and restoring a private key with our crypt classes; beside each
// the raw OpenSSL calls for the same work (the same key agreement, hashes,
// MAC and Base64 steps), with keys and algorithm objects made once outside
// the loop, as the unavoidable cost.

#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <string>

#include "utils/crypt/base64.h"
#include "utils/crypt/bytes.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/crypt/my_ec_crypt.h"

namespace {

using vorlix::Bytes;
using vorlix::KeyPairEd;
using vorlix::KeyPairX;
using vorlix::MyAesCrypt;
using vorlix::MyEcCrypt;
using vorlix::PasswordUnits;

// Each byte i is start + 13 * i, kept to its low eight bits: seed(1) begins 1, 14, 27, and byte 20
// wraps from 261 to 5. The same start gives the same 32 bytes, so a benchmark and its floor work
// with the same keys; start 1 is the Ed25519 seed, 2 and 3 the two X25519 sides, 4 the private key
// that is protected.
Bytes seed(uint8_t start) {
  Bytes bytes(32);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(start + i * 13);
  return bytes;
}

// A signed request of about 300 bytes, as the exchange writes it.
std::string requestText() {
  return "Message-Type: ballot\n"
         "Event-Id: 5f1c2a9e-7d43-4b8a-9c61-0e2f3a4b5c6d\n"
         "Voting-Id: 8a7b6c5d-4e3f-2a1b-0c9d-8e7f6a5b4c3d\n"
         "From: 3f2e1d0c-9b8a-7f6e-5d4c-3b2a1f0e9d8c\n"
         "Public-Key: "
         "BJMiXvd1r0Lvx44Ds6nAX93hELM/O2t8T/"
         "thHzZA2wylMBGhETRmba+BUoRRDjHAQPsdQXTB8Svx4Y3RYEawOw==\n"
         "Ballot:\n"
         "- 3\n"
         "- -100\n"
         "- 1\n"
         "- 0\n"
         "Time: 2026-06-01T10:15:00Z\n";
}

// CTR keeps the length, so the floor's ciphertext buffer holds exactly these 100 bytes.
const std::string kPlaintext100(100, 'p');
const PasswordUnits kPassword = u"Passwort-\u00e4-2026";

// A failed call throws and ends the whole run, unlike SkipWithError, which only marks the
// benchmark and lets its loop go on.
void check(bool ok) {
  if (!ok) throw std::runtime_error("OpenSSL call failed");
}

// Sized as 4 * ceil(length / 3) characters with padding: 16 bytes give 24, 64 give 88, 100 give
// 136.
std::string base64(const unsigned char* data, size_t length) {
  std::string text(4 * ((length + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), data, static_cast<int>(length));
  return text;
}

// The caller owns the returned key and frees it with EVP_PKEY_free; for ED25519 the raw private
// bytes are the 32-byte seed, the same bytes createKeyPairEdFromSeed is given.
EVP_PKEY* rawPrivate(const char* type, const Bytes& key) {
  EVP_PKEY* pkey = EVP_PKEY_new_raw_private_key_ex(nullptr, type, nullptr, key.data(), key.size());
  check(pkey != nullptr);
  return pkey;
}

// Builds the key from the 32 raw public bytes of a pair made by our classes, so the floor verifies
// or agrees against the same public key.
EVP_PKEY* rawPublic(const char* type, const Bytes& key) {
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key_ex(nullptr, type, nullptr, key.data(), key.size());
  check(pkey != nullptr);
  return pkey;
}

// ---- Ed25519 signatures ----

void BM_Sign(benchmark::State& state) {
  // The key pair is made once before the loop, so each iteration times the signing alone.
  const KeyPairEd pair = MyEcCrypt::createKeyPairEdFromSeed(seed(1));
  const std::string text = requestText();
  for (auto _ : state) benchmark::DoNotOptimize(MyEcCrypt::createSignatureString(text, pair));
}
BENCHMARK(BM_Sign);

void BM_Sign_Floor(benchmark::State& state) {
  EVP_PKEY* key = rawPrivate("ED25519", seed(1));
  const std::string text = requestText();
  for (auto _ : state) {
    // Ed25519 signs in one shot, with no digest name and no update calls, and a context is made
    // and freed per signature as each signing needs its own.
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t length = sizeof signature;
    check(EVP_DigestSignInit_ex(ctx, nullptr, nullptr, nullptr, nullptr, key, nullptr) == 1 &&
          EVP_DigestSign(ctx, signature, &length,
                         reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1);
    EVP_MD_CTX_free(ctx);
    // The 64-byte signature becomes 88 characters, the text form the signing call returns.
    benchmark::DoNotOptimize(base64(signature, length));
  }
  EVP_PKEY_free(key);
}
BENCHMARK(BM_Sign_Floor);

void BM_Verify(benchmark::State& state) {
  const KeyPairEd pair = MyEcCrypt::createKeyPairEdFromSeed(seed(1));
  const std::string text = requestText();
  // Signed once outside the loop, so only verification is timed.
  const std::string signature = MyEcCrypt::createSignatureString(text, pair);
  for (auto _ : state) {
    if (!MyEcCrypt::verifySignature(text, signature, pair.publicKey)) {
      state.SkipWithError("signature did not verify");
    }
  }
}
BENCHMARK(BM_Verify);

void BM_Verify_Floor(benchmark::State& state) {
  const KeyPairEd pair = MyEcCrypt::createKeyPairEdFromSeed(seed(1));
  const std::string text = requestText();
  const std::string signature = MyEcCrypt::createSignatureString(text, pair);
  EVP_PKEY* key = rawPublic("ED25519", pair.publicKey.bytes);
  for (auto _ : state) {
    unsigned char decoded[66];  // 88 characters with two pad characters decode to 66
    check(EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(signature.data()),
                          static_cast<int>(signature.size())) == 66);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Only the first 64 decoded bytes are the signature; the last two come from the pad
    // characters.
    bool valid =
        EVP_DigestVerifyInit_ex(ctx, nullptr, nullptr, nullptr, nullptr, key, nullptr) == 1 &&
        EVP_DigestVerify(ctx, decoded, 64, reinterpret_cast<const unsigned char*>(text.data()),
                         text.size()) == 1;
    EVP_MD_CTX_free(ctx);
    if (!valid) state.SkipWithError("signature did not verify");
  }
  EVP_PKEY_free(key);
}
BENCHMARK(BM_Verify_Floor);

// ---- field encryption: X25519 agreement and AES-256-CTR ----

void BM_EncryptMessage(benchmark::State& state) {
  // Our side and the peer come from different seeds, so the agreement has two distinct keys.
  const KeyPairX own = MyEcCrypt::createKeyPairXFromSeed(seed(2));
  const KeyPairX peer = MyEcCrypt::createKeyPairXFromSeed(seed(3));
  for (auto _ : state) {
    benchmark::DoNotOptimize(MyAesCrypt::encryptMessage(own, kPlaintext100, peer.publicKey));
  }
}
BENCHMARK(BM_EncryptMessage);

void BM_EncryptMessage_Floor(benchmark::State& state) {
  const KeyPairX peerPair = MyEcCrypt::createKeyPairXFromSeed(seed(3));
  EVP_PKEY* own = rawPrivate("X25519", seed(2));
  EVP_PKEY* peer = rawPublic("X25519", peerPair.publicKey.bytes);
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CTR", nullptr);
  check(cipher != nullptr);
  for (auto _ : state) {
    // A fresh random 16-byte counter block per message serves as the CTR start value and is sent
    // beside the ciphertext.
    unsigned char counter[16];
    check(RAND_bytes(counter, sizeof counter) == 1);
    unsigned char secret[32];
    size_t secretLength = sizeof secret;
    // The 32-byte X25519 shared secret is used as the AES-256 key as it stands, with no derivation
    // step between.
    EVP_PKEY_CTX* derive = EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr);
    check(EVP_PKEY_derive_init(derive) == 1 && EVP_PKEY_derive_set_peer(derive, peer) == 1 &&
          EVP_PKEY_derive(derive, secret, &secretLength) == 1);
    EVP_PKEY_CTX_free(derive);
    // CTR is a stream mode: EVP_EncryptFinal_ex writes nothing, so 100 bytes of input fill the
    // 100-byte buffer.
    unsigned char ciphertext[100];
    int written = 0;
    int finalWritten = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    check(EVP_EncryptInit_ex2(ctx, cipher, secret, counter, nullptr) == 1 &&
          EVP_EncryptUpdate(ctx, ciphertext, &written,
                            reinterpret_cast<const unsigned char*>(kPlaintext100.data()),
                            static_cast<int>(kPlaintext100.size())) == 1 &&
          EVP_EncryptFinal_ex(ctx, ciphertext + written, &finalWritten) == 1);
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(secret, sizeof secret);
    // The result is counter and ciphertext joined by a colon: 24 + 1 + 136 = 161 characters.
    benchmark::DoNotOptimize(base64(counter, sizeof counter) + ":" +
                             base64(ciphertext, sizeof ciphertext));
  }
  EVP_CIPHER_free(cipher);
  EVP_PKEY_free(peer);
  EVP_PKEY_free(own);
}
BENCHMARK(BM_EncryptMessage_Floor);

// ---- key protection: SHA-256, AES-256-CBC, HMAC-SHA-256 ----

// The raw calls shared by the two key floors.
struct KeyFloor {
  // The three algorithm objects are fetched once per benchmark so that fetching stays out of the
  // timed loop; the destructor frees them.
  KeyFloor() {
    sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    cbc = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    hmac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    check(sha256 && cbc && hmac);
  }
  ~KeyFloor() {
    EVP_MAC_free(hmac);
    EVP_CIPHER_free(cbc);
    EVP_MD_free(sha256);
  }

  // The key is SHA-256 over the password's units, each cut to its low byte; a unit outside one
  // byte would hash differently from its UTF-8 form. The 64-byte buffer bounds the password length
  // this floor can take.
  void passwordKey(unsigned char key[32]) const {
    unsigned char bytes[64];
    for (size_t i = 0; i < kPassword.size(); ++i) bytes[i] = static_cast<uint8_t>(kPassword[i]);
    check(EVP_Digest(bytes, kPassword.size(), key, nullptr, sha256, nullptr) == 1);
    OPENSSL_cleanse(bytes, sizeof bytes);
  }

  // HMAC-SHA-256 with a 32-byte key; the digest name goes in as a parameter on each call, and the
  // 32-byte tag is written to out.
  void mac(const unsigned char key[32], const unsigned char* data, size_t length,
           unsigned char out[32]) const {
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(hmac);
    size_t written = 0;
    check(EVP_MAC_init(ctx, key, 32, params) == 1 && EVP_MAC_update(ctx, data, length) == 1 &&
          EVP_MAC_final(ctx, out, &written, 32) == 1);
    EVP_MAC_CTX_free(ctx);
  }

  EVP_MD* sha256;
  EVP_CIPHER* cbc;
  EVP_MAC* hmac;
};

void BM_EncryptKey(benchmark::State& state) {
  const Bytes privateKey = seed(4);
  for (auto _ : state) benchmark::DoNotOptimize(MyAesCrypt::encryptKey(privateKey, kPassword));
}
BENCHMARK(BM_EncryptKey);

void BM_EncryptKey_Floor(benchmark::State& state) {
  const KeyFloor floor;
  const Bytes privateKey = seed(4);
  for (auto _ : state) {
    unsigned char key[32];
    floor.passwordKey(key);
    // The blob is 96 bytes: the CBC start vector at 0 to 16, the MAC at 16 to 48, the 48-byte
    // ciphertext at 48 to 96.
    Bytes blob(96);
    check(RAND_bytes(blob.data(), 16) == 1);
    // CBC with the library's own PKCS #7 padding: 32 bytes become 48.
    int written = 0;
    int finalWritten = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    check(EVP_EncryptInit_ex2(ctx, floor.cbc, key, blob.data(), nullptr) == 1 &&
          EVP_EncryptUpdate(ctx, blob.data() + 48, &written, privateKey.data(),
                            static_cast<int>(privateKey.size())) == 1 &&
          EVP_EncryptFinal_ex(ctx, blob.data() + 48 + written, &finalWritten) == 1);
    EVP_CIPHER_CTX_free(ctx);
    // Encrypt-then-MAC: the tag covers only the ciphertext and uses the same password-derived key
    // as the cipher.
    floor.mac(key, blob.data() + 48, 48, blob.data() + 16);
    OPENSSL_cleanse(key, sizeof key);
    benchmark::DoNotOptimize(blob);
  }
}
BENCHMARK(BM_EncryptKey_Floor);

void BM_DecryptKey(benchmark::State& state) {
  const Bytes blob = MyAesCrypt::encryptKey(seed(4), kPassword);
  for (auto _ : state) benchmark::DoNotOptimize(MyAesCrypt::decryptKey(blob, kPassword));
}
BENCHMARK(BM_DecryptKey);

void BM_DecryptKey_Floor(benchmark::State& state) {
  const KeyFloor floor;
  // The blob from our encryptKey is read with the same 16/32/48 layout the encrypt floor writes.
  const Bytes blob = MyAesCrypt::encryptKey(seed(4), kPassword);
  for (auto _ : state) {
    unsigned char key[32];
    floor.passwordKey(key);
    unsigned char mac[32];
    floor.mac(key, blob.data() + 48, blob.size() - 48, mac);
    // CRYPTO_memcmp compares in time independent of where the bytes differ; a mismatch marks the
    // run but decryption still goes on.
    if (CRYPTO_memcmp(mac, blob.data() + 16, 32) != 0) state.SkipWithError("MAC mismatch");
    vorlix::SecureBytes plaintext(48);
    int written = 0;
    int finalWritten = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The padding is checked and stripped in EVP_DecryptFinal_ex, which fails on a wrong key or
    // damaged padding and so makes check throw.
    check(EVP_DecryptInit_ex2(ctx, floor.cbc, key, blob.data(), nullptr) == 1 &&
          EVP_DecryptUpdate(ctx, plaintext.data(), &written, blob.data() + 48,
                            static_cast<int>(blob.size() - 48)) == 1 &&
          EVP_DecryptFinal_ex(ctx, plaintext.data() + written, &finalWritten) == 1);
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key, sizeof key);
    benchmark::DoNotOptimize(plaintext);
  }
}
BENCHMARK(BM_DecryptKey_Floor);

}  // namespace

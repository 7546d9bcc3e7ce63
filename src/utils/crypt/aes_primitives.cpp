/*
 * Wraps OpenSSL's EVP interface into fixed-size AES-256 CTR and CBC, HMAC-SHA-256, SHA-256 and MD5
 * calls. Each algorithm object is fetched lazily into a function-local static, so it is looked up
 * on first use and freed at program exit. The cipher and MAC calls then build and free their own
 * context per call. Both cipher modes go through runCipher, which turns padding off and demands
 * that output length equal input length, so the CBC entry points check block alignment before
 * calling it. Library failures clear the error queue and throw CryptoError, and each allocating
 * overload wraps its span overload with a buffer of the right size.
 */
#include "utils/crypt/aes_primitives.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <climits>
#include <memory>

#include "utils/crypt/crypto_error.h"

namespace vorlix {
namespace {

// Sizes in bytes: the AES-256 key, one AES block (and so the IV and counter block), and the
// HMAC-SHA-256 output.
constexpr size_t kKeySize = 32;
constexpr size_t kBlockSize = 16;
constexpr size_t kMacSize = 32;

// Library failures leave entries in the thread's error queue; drop them so
// that they do not show up under a later, unrelated call.
[[noreturn]] void fail(const char* message) {
  ERR_clear_error();
  throw CryptoError(message);
}

// Deleters for unique_ptr, so each library object is freed on every exit path, including a throw
// from fail().
struct CipherFree {
  void operator()(EVP_CIPHER* cipher) const { EVP_CIPHER_free(cipher); }
};
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
struct MdFree {
  void operator()(EVP_MD* md) const { EVP_MD_free(md); }
};
struct MacFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
};
struct MacCtxFree {
  void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

// Explicit fetches, made once: an implicit fetch (EVP_aes_256_cbc() and the
// like) looks the algorithm up again on every initialisation.
EVP_CIPHER* fetchCipher(const char* name) {
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
  if (!cipher) throw CryptoError(std::string("Cipher not available: ") + name);
  return cipher;
}

const EVP_CIPHER* ctrCipher() {
  // The function-local static is initialised once, thread-safely, by C++ rules. If the fetch
  // throws, the static stays uninitialised and the next call tries the fetch again.
  static const std::unique_ptr<EVP_CIPHER, CipherFree> cipher(fetchCipher("AES-256-CTR"));
  return cipher.get();
}

const EVP_CIPHER* cbcCipher() {
  static const std::unique_ptr<EVP_CIPHER, CipherFree> cipher(fetchCipher("AES-256-CBC"));
  return cipher.get();
}

EVP_MD* fetchDigest(const char* name) {
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (!md) throw CryptoError(std::string("Digest not available: ") + name);
  return md;
}

const EVP_MD* sha256Digest() {
  static const std::unique_ptr<EVP_MD, MdFree> md(fetchDigest("SHA256"));
  return md.get();
}

const EVP_MD* md5Digest() {
  static const std::unique_ptr<EVP_MD, MdFree> md(fetchDigest("MD5"));
  return md.get();
}

EVP_MAC* hmac() {
  // The same once-only static as the cipher getters, with the fetch and its check in a lambda so
  // the static can be const.
  static const std::unique_ptr<EVP_MAC, MacFree> mac([] {
    EVP_MAC* fetched = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    if (!fetched) throw CryptoError("MAC not available: HMAC");
    return fetched;
  }());
  return mac.get();
}

// Library length parameters are int, and a larger size would not fit when cast, so it is refused.
// On a 64-bit build, 3 GiB of input throws here.
int toInt(size_t length) {
  if (length > static_cast<size_t>(INT_MAX)) throw CryptoError("Data too long");
  return static_cast<int>(length);
}

// Runs one cipher operation over the whole input, without padding. Every
// mode used here writes exactly as many bytes as it reads then.
void runCipher(const EVP_CIPHER* cipher, bool encrypt, std::span<const uint8_t> key,
               std::span<const uint8_t> iv, std::span<const uint8_t> in, std::span<uint8_t> out) {
  // Every cipher call needs exactly 32 key bytes and 16 IV or counter bytes; anything else throws
  // before a context is made.
  if (key.size() != kKeySize) throw CryptoError("AES-256 needs a 32-byte key");
  if (iv.size() != kBlockSize) throw CryptoError("AES needs a 16-byte IV");
  if (out.size() != in.size()) throw CryptoError("Output size differs from input size");
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
  // An empty input still runs, with a valid pointer to write nothing to.
  uint8_t none = 0;
  uint8_t* target = out.empty() ? &none : out.data();
  int written = 0;
  int finalWritten = 0;
  // The chain stops at the first failing step. toInt can also throw mid-chain, and the ctx deleter
  // still frees the context. The final sum check makes sure exactly in.size() bytes came out
  // across update and final.
  if (!ctx ||
      !EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) ||
      !EVP_CIPHER_CTX_set_padding(ctx.get(), 0) ||
      !EVP_CipherUpdate(ctx.get(), target, &written, in.data(), toInt(in.size())) ||
      !EVP_CipherFinal_ex(ctx.get(), target + written, &finalWritten) ||
      static_cast<size_t>(written + finalWritten) != in.size()) {
    fail("AES operation failed");
  }
}

// CBC without padding takes only multiples of 16: 48 bytes pass, while 50 bytes throw before any
// library call.
void checkWholeBlocks(std::span<const uint8_t> data) {
  if (data.size() % kBlockSize != 0) throw CryptoError("CBC data must be whole blocks");
}

}  // namespace

// The encrypt flag is always true. In CTR mode the keystream is XORed the same way in both
// directions, so this one call both encrypts and decrypts.
void aes256Ctr(std::span<const uint8_t> key, std::span<const uint8_t> counterBlock,
               std::span<const uint8_t> in, std::span<uint8_t> out) {
  runCipher(ctrCipher(), true, key, counterBlock, in, out);
}

Bytes aes256Ctr(std::span<const uint8_t> key, std::span<const uint8_t> counterBlock,
                std::span<const uint8_t> data) {
  // The output is sized to the input because CTR output is as long as its input: 5 bytes in, 5
  // bytes out.
  Bytes out(data.size());
  aes256Ctr(key, counterBlock, data, out);
  return out;
}

void aes256CbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                      std::span<const uint8_t> plaintext, std::span<uint8_t> out) {
  checkWholeBlocks(plaintext);
  runCipher(cbcCipher(), true, key, iv, plaintext, out);
}

Bytes aes256CbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                       std::span<const uint8_t> plaintext) {
  Bytes out(plaintext.size());
  aes256CbcEncrypt(key, iv, plaintext, out);
  return out;
}

void aes256CbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                      std::span<const uint8_t> ciphertext, std::span<uint8_t> out) {
  checkWholeBlocks(ciphertext);
  runCipher(cbcCipher(), false, key, iv, ciphertext, out);
}

SecureBytes aes256CbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                             std::span<const uint8_t> ciphertext) {
  // Decrypted output goes into SecureBytes, so the plaintext is wiped when released, unlike the
  // plain Bytes from the encrypt overload.
  SecureBytes out(ciphertext.size());
  aes256CbcDecrypt(key, iv, ciphertext, {out.data(), out.size()});
  return out;
}

void hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data,
                std::span<uint8_t> out) {
  // The output must be exactly 32 bytes. out.size() is also the limit passed to EVP_MAC_final, and
  // the length check after it confirms a full tag.
  if (out.size() != kMacSize) throw CryptoError("HMAC-SHA-256 gives 32 bytes");
  std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(EVP_MAC_CTX_new(hmac()));
  // This is a non-const array because the parameter constructor takes a char*. The size of 0 asks
  // the library to work out the string's length itself.
  char digestName[] = "SHA256";
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
      OSSL_PARAM_construct_end(),
  };
  // A null key pointer would mean "keep the previous key"; an empty key is
  // passed as a valid pointer with length zero.
  static const uint8_t kNoKey = 0;
  const uint8_t* keyData = key.empty() ? &kNoKey : key.data();
  size_t length = 0;
  // HMAC is set up anew on each call: init binds the key and the SHA256 digest, update takes all
  // the data at once, and final writes the tag into out.
  if (!ctx || !EVP_MAC_init(ctx.get(), keyData, key.size(), params) ||
      !EVP_MAC_update(ctx.get(), data.data(), data.size()) ||
      !EVP_MAC_final(ctx.get(), out.data(), &length, out.size()) || length != kMacSize) {
    fail("HMAC-SHA-256 failed");
  }
}

Bytes hmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> data) {
  Bytes mac(kMacSize);
  hmacSha256(key, data, mac);
  return mac;
}

SecureBytes sha256(std::span<const uint8_t> data) {
  SecureBytes digest(32);
  // A one-shot digest into a fixed 32-byte buffer. The length out-parameter is null because
  // SHA-256 output is always 32 bytes.
  if (!EVP_Digest(data.data(), data.size(), digest.data(), nullptr, sha256Digest(), nullptr)) {
    fail("SHA-256 failed");
  }
  return digest;
}

Bytes md5(std::span<const uint8_t> data) {
  Bytes digest(16);
  // The MD5 digest is 16 bytes and returned as plain Bytes; its caller here hashes public keys,
  // not secrets.
  if (!EVP_Digest(data.data(), data.size(), digest.data(), nullptr, md5Digest(), nullptr)) {
    fail("MD5 failed");
  }
  return digest;
}

}  // namespace vorlix

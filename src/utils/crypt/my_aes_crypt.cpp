/*
 * Implements two uses of the primitives: messages encrypted between two X25519 parties, and
 * private keys protected by a password. A message is encrypted with AES-256-CTR under the raw
 * shared secret from MyEcCrypt and written as the Base64 counter block, a colon, then the Base64
 * ciphertext. Decryption reverses this and insists the result is valid UTF-8. A key blob is
 * encrypt-then-MAC: PKCS #7 padding, AES-256-CBC with the nonce as IV, then HMAC-SHA-256 over the
 * ciphertext, all under SHA-256 of the password bytes. decryptKey checks the MAC before decrypting
 * and the padding after.
 */
#include "utils/crypt/my_aes_crypt.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "utils/crypt/aes_primitives.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/crypto_error.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr size_t kBlockSize = 16;
constexpr size_t kNonceSize = 16;
constexpr size_t kMacSize = 32;
constexpr char kTag[] = "MyAesCrypt - ";

// Decodes one UTF-8 sequence at text[pos] and advances pos past it. Gives -1
// for a malformed sequence (bad lead or continuation byte, overlong form,
// surrogate, value above U+10FFFF) and advances pos by one byte then.
int32_t nextCodePoint(std::string_view text, size_t& pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  size_t length = 0;
  int32_t value = 0;
  uint8_t low = 0x80;  // allowed range of the second byte
  uint8_t high = 0xbf;
  // Leads 0xc0 and 0xc1 fall through to the error branch because they could only start overlong
  // two-byte forms; leads 0xf5 and above would go past U+10FFFF.
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    value = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    value = lead & 0x0f;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  } else {
    ++pos;
    return -1;
  }
  // The second byte's allowed range depends on the lead, so 0xe0 followed by 0x80, an overlong
  // three-byte form, fails here. On any failure pos moves on by one byte only, and the next call
  // starts at the following byte.
  if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high) {
    ++pos;
    return -1;
  }
  for (size_t i = 1; i < length; ++i) {
    const uint8_t next = byte(pos + i);
    // Each later byte must have the form 10xxxxxx and adds 6 bits: 0xc3 0xa9 gives (0x03 << 6) |
    // 0x29 = 0xe9.
    if ((next & 0xc0) != 0x80) {
      ++pos;
      return -1;
    }
    value = value << 6 | (next & 0x3f);
  }
  pos += length;
  return value;
}

bool isValidUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    if (nextCodePoint(text, pos) < 0) return false;
  }
  return true;
}

SecureBytes passwordKey(const PasswordUnits& password) {
  // The store key is SHA-256 over the low bytes of the units. Units that share a low byte, such as
  // U+0041 and U+0141, therefore give the same key bytes.
  return sha256(passwordBytes(password).span());
}

std::string nonceError(size_t length) {
  return "Expected nonce with 16 bytes, got " + std::to_string(length) + " bytes";
}

}  // namespace

PasswordUnits passwordFromUtf8(std::string_view utf8) {
  PasswordUnits units;
  units.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    int32_t codePoint = nextCodePoint(utf8, pos);
    // A malformed sequence advances one byte and yields U+FFFD, so two bad bytes give two
    // replacement units.
    if (codePoint < 0) codePoint = 0xfffd;  // replacement character
    // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
    // gives 0xD83D and 0xDE00.
    if (codePoint > 0xffff) {
      codePoint -= 0x10000;
      units += static_cast<char16_t>(0xd800 + (codePoint >> 10));
      units += static_cast<char16_t>(0xdc00 + (codePoint & 0x3ff));
    } else {
      units += static_cast<char16_t>(codePoint);
    }
  }
  return units;
}

SecureBytes passwordBytes(const PasswordUnits& password) {
  SecureBytes bytes(password.size());
  // Each unit keeps only bits 0-7: U+00E9 gives 0xe9, U+0141 gives 0x41, and a surrogate half
  // 0xD83D gives 0x3D.
  for (size_t i = 0; i < password.size(); ++i) bytes[i] = static_cast<uint8_t>(password[i] & 0xff);
  return bytes;
}

std::string MyAesCrypt::encryptMessage(const KeyPairX& own, std::string_view plaintext,
                                       const PublicKey& peer) {
  // Every message gets a fresh random 16-byte counter block; with a fixed block,
  // encryptMessageWithCounter gives the same output each time.
  return encryptMessageWithCounter(own, plaintext, peer, randomBytes(kBlockSize));
}

std::string MyAesCrypt::encryptMessageWithCounter(const KeyPairX& own, std::string_view plaintext,
                                                  const PublicKey& peer,
                                                  std::span<const uint8_t> counterBlock) {
  // The counter block is checked before the key agreement. The raw 32-byte shared secret is then
  // used directly as the AES key, with no derivation step.
  if (counterBlock.size() != kBlockSize) throw CryptoError("Counter block must be 16 bytes");
  SecureBytes key = MyEcCrypt::sharedSecretWithPubKey(own, peer);
  Bytes ciphertext = aes256Ctr(key.span(), counterBlock, asBytes(plaintext));
  // Base64 of the 16-byte block is always 24 characters ending in "==", followed by ':' and the
  // ciphertext's Base64.
  return base64Encode(counterBlock) + ":" + base64Encode(ciphertext);
}

std::string MyAesCrypt::decryptMessage(const KeyPairX& own, std::string_view encrypted,
                                       const PublicKey& peer) {
  try {
    // First and last piece; with exactly one ":" these are the two halves.
    const size_t first = encrypted.find(':');
    const size_t last = encrypted.rfind(':');
    // With no ':', both finds return npos, substr(0, npos) is the whole text, and that whole text
    // is decoded for both halves.
    auto counterBlock = base64Decode(encrypted.substr(0, first));
    if (!counterBlock) throw CryptoError("Invalid Base64 in the counter block");
    auto ciphertext =
        base64Decode(last == std::string_view::npos ? encrypted : encrypted.substr(last + 1));
    if (!ciphertext) throw CryptoError("Invalid Base64 in the ciphertext");
    // The length is checked after both decodes, so bad Base64 in either half is reported first.
    if (counterBlock->size() != kBlockSize) {
      throw CryptoError("Invalid counter block length: " + std::to_string(counterBlock->size()));
    }
    SecureBytes key = MyEcCrypt::sharedSecretWithPubKey(own, peer);
    // Decrypts straight into the string's own buffer. That buffer is not SecureBytes, so it is
    // cleansed by hand before being rejected below.
    std::string plaintext(ciphertext->size(), '\0');
    aes256Ctr(key.span(), *counterBlock, *ciphertext,
              {reinterpret_cast<uint8_t*>(plaintext.data()), plaintext.size()});
    if (!isValidUtf8(plaintext)) {
      OPENSSL_cleanse(plaintext.data(), plaintext.size());
      throw CryptoError("The decrypted bytes are not valid UTF-8");
    }
    return plaintext;
  } catch (const std::exception& error) {
    Log::w(kTag, std::string("decryptMessage; error: ") + error.what());
    if (dynamic_cast<const CryptoError*>(&error)) throw;
    throw CryptoError(error.what());
  }
}

// 16 random bytes always encode to 24 characters.
std::string MyAesCrypt::aesCreateIV() { return base64Encode(randomBytes(kBlockSize)); }

Bytes MyAesCrypt::encryptKey(std::span<const uint8_t> data, const PasswordUnits& password) {
  return encryptKeyWithNonce(data, password, randomBytes(kNonceSize));
}

Bytes MyAesCrypt::encryptKeyWithNonce(std::span<const uint8_t> data, const PasswordUnits& password,
                                      std::span<const uint8_t> nonce) {
  // The nonce doubles as the CBC IV, so it must be exactly one block.
  if (nonce.size() != kNonceSize) throw CryptoError(nonceError(nonce.size()));
  SecureBytes key = passwordKey(password);
  // nonce | MAC | ciphertext. The padded plaintext is laid out where the
  // ciphertext goes and encrypted in place. PKCS #7: always at least one
  // byte of padding, a whole block when the data already fills its last one.
  const size_t padding = kBlockSize - data.size() % kBlockSize;
  // For example, 32 bytes of data give padding 16 and a 96-byte blob (16 nonce, 32 MAC, 48
  // ciphertext), while 20 bytes of data give padding 12.
  Bytes blob(kNonceSize + kMacSize + data.size() + padding);
  const std::span<uint8_t> ciphertext = std::span(blob).subspan(kNonceSize + kMacSize);
  std::copy(nonce.begin(), nonce.end(), blob.begin());
  std::copy(data.begin(), data.end(), ciphertext.begin());
  std::fill(ciphertext.begin() + data.size(), ciphertext.end(), static_cast<uint8_t>(padding));
  try {
    aes256CbcEncrypt(key.span(), nonce, ciphertext, ciphertext);
  } catch (...) {
    OPENSSL_cleanse(blob.data(), blob.size());  // may still hold the plaintext
    throw;
  }
  // The MAC covers the ciphertext only, not the nonce, uses the same key, and is written into
  // bytes 16 to 47 of the blob.
  hmacSha256(key.span(), ciphertext, std::span(blob).subspan(kNonceSize, kMacSize));
  return blob;
}

SecureBytes MyAesCrypt::decryptKey(std::span<const uint8_t> blob, const PasswordUnits& password) {
  // The two length errors come in order: under 16 bytes names the nonce, and 16 to 47 bytes names
  // the MAC, so a 40-byte blob reports 24 MAC bytes.
  if (blob.size() < kNonceSize) throw CryptoError(nonceError(blob.size()));
  if (blob.size() < kNonceSize + kMacSize) {
    throw CryptoError("Expected MAC with 32 bytes, got " +
                      std::to_string(blob.size() - kNonceSize) + " bytes");
  }
  const auto nonce = blob.first(kNonceSize);
  const auto storedMac = blob.subspan(kNonceSize, kMacSize);
  const auto ciphertext = blob.subspan(kNonceSize + kMacSize);
  // An empty ciphertext passes this check, since 0 is a multiple of 16. It is refused only after
  // the MAC check, when decryption yields nothing.
  if (ciphertext.size() % kBlockSize != 0) {
    throw CryptoError("Invalid cipherText length: " + std::to_string(ciphertext.size()));
  }
  SecureBytes key = passwordKey(password);
  // The MAC is checked before anything is decrypted.
  uint8_t mac[kMacSize];
  hmacSha256(key.span(), ciphertext, mac);
  // CRYPTO_memcmp takes the same time however many leading bytes match.
  if (CRYPTO_memcmp(mac, storedMac.data(), kMacSize) != 0) {
    throw AuthenticationError("The message authentication code does not match");
  }
  SecureBytes plaintext = aes256CbcDecrypt(key.span(), nonce, ciphertext);
  if (plaintext.empty()) throw CryptoError("The decrypted bytes are missing padding");
  // The last byte gives the pad length, which must be 1 to 16 and repeated that many times: a tail
  // of five 0x05 bytes strips five. A last byte of 0 or 17 fails without the loop running at all.
  const uint8_t padding = plaintext[plaintext.size() - 1];
  bool paddingValid = padding >= 1 && padding <= kBlockSize;
  for (size_t i = plaintext.size() - (paddingValid ? padding : 0); i < plaintext.size(); ++i) {
    paddingValid = paddingValid && plaintext[i] == padding;
  }
  if (!paddingValid) {
    throw CryptoError("The decrypted bytes have invalid PKCS7 padding length in the end: " +
                      std::to_string(padding));
  }
  // Copies the data part into a new SecureBytes; the padded buffer is wiped when plaintext goes
  // out of scope.
  return SecureBytes(plaintext.span().first(plaintext.size() - padding));
}

// Counts above INT_MAX are refused because RAND_bytes takes an int. A count of 0 returns an empty
// vector without any library call.
Bytes randomBytes(size_t count) {
  Bytes bytes(count);
  if (count > static_cast<size_t>(INT_MAX)) throw CryptoError("Too many random bytes requested");
  if (count > 0 && RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) {
    throw CryptoError("No random bytes available");
  }
  return bytes;
}

}  // namespace vorlix

/*
 * Tests the two formats of MyAesCrypt: message fields sealed between an X25519 pair and a peer
 * public key, written as the Base64 of a 16-byte counter block, a colon and the Base64 of a
 * ciphertext as long as the UTF-8 plaintext; and key blobs locked by a password, made of nonce,
 * MAC and padded ciphertext. A fixture routes log lines into a vector so each decrypt failure can
 * be matched with the single warning it writes. Keys come from the shared vectors for "alice" and
 * "bob", and encryptMessageWithCounter and blobAround build inputs that random counters or valid
 * MACs would otherwise block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto_fixtures.h"
#include "utils/crypt/aes_primitives.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/crypto_error.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/log.h"

namespace vorlix::test {
namespace {

class MyAesCryptTest : public ::testing::Test {
 protected:
  // The sink is set per test and removed in TearDown, so lines land in this fixture's vector and
  // nothing writes into it after the fixture is gone.
  void SetUp() override {
    Log::setSink([this](const std::string& line) { lines.push_back(line); });
  }
  void TearDown() override { Log::setSink(nullptr); }

  KeyPairX alice = vectorKeyPairX("alice");
  KeyPairX bob = vectorKeyPairX("bob");
  std::vector<std::string> lines;
};

TEST_F(MyAesCryptTest, FieldRoundTripKeepsTheUtf8Length) {
  const std::string plaintext = "Teilnahmecode: 9bKu-a9nx-gjC0 (äöü € 𝄞)";
  const std::string text = MyAesCrypt::encryptMessage(alice, plaintext, bob.publicKey);
  const size_t colon = text.find(':');
  // Base64 of 16 bytes is 24 characters, two of them padding, so the colon is always at index 24.
  ASSERT_EQ(colon, 24u);
  EXPECT_EQ(base64Decode(text.substr(0, colon))->size(), 16u);
  // The ciphertext has exactly as many bytes as the UTF-8 plaintext, so multi-byte characters
  // count by their bytes and no padding is added.
  EXPECT_EQ(base64Decode(text.substr(colon + 1))->size(), plaintext.size());
  EXPECT_EQ(MyAesCrypt::decryptMessage(bob, text, alice.publicKey), plaintext);
}

TEST_F(MyAesCryptTest, EmptyPlaintext) {
  const std::string text = MyAesCrypt::encryptMessage(alice, "", bob.publicKey);
  // 24 counter characters and the colon, with nothing after it.
  EXPECT_EQ(text.size(), 25u);
  EXPECT_EQ(text.back(), ':');
  EXPECT_EQ(MyAesCrypt::decryptMessage(bob, text, alice.publicKey), "");
}

// A fresh counter block per call makes even equal plaintexts encrypt to different text.
TEST_F(MyAesCryptTest, TwoEncryptionsDifferInBothHalves) {
  const std::string first = MyAesCrypt::encryptMessage(alice, "same text", bob.publicKey);
  const std::string second = MyAesCrypt::encryptMessage(alice, "same text", bob.publicKey);
  EXPECT_NE(first.substr(0, 24), second.substr(0, 24));
  EXPECT_NE(first.substr(25), second.substr(25));
}

// Only the text before the first colon and after the last one is read; anything between, even
// empty or not Base64, is ignored.
TEST_F(MyAesCryptTest, DecryptsFromTheFirstAndLastPieces) {
  const std::string text = MyAesCrypt::encryptMessage(alice, "p0001-4", bob.publicKey);
  const std::string counter = text.substr(0, 24);
  const std::string ciphertext = text.substr(25);
  for (const std::string& variant : {counter + ":AAAA:" + ciphertext, counter + "::" + ciphertext,
                                     counter + ":not base64!:x:" + ciphertext}) {
    EXPECT_EQ(MyAesCrypt::decryptMessage(bob, variant, alice.publicKey), "p0001-4") << variant;
  }
}

// A fixed counter lets arbitrary bytes be sealed; decryption must return well-formed UTF-8
// unchanged and throw CryptoError for overlong forms, surrogates, values above U+10FFFF and cut or
// broken sequences.
TEST_F(MyAesCryptTest, Utf8OfTheDecryptedBytesIsCheckedStrictly) {
  const Bytes counter(16, 3);
  const std::pair<std::string, bool> cases[] = {
      {"plain ASCII", true},
      {"äöü €", true},
      {"\xf0\x9d\x84\x9e", true},      // U+1D11E, four bytes
      {std::string("a\0b", 3), true},  // NUL is a character
      {"\xef\xbf\xbf", true},          // U+FFFF
      {"\xf4\x8f\xbf\xbf", true},      // U+10FFFF
      {"\x80", false},                 // lone continuation byte
      {"\xff", false},                 // never in UTF-8
      {"\xc0\xaf", false},             // overlong "/"
      {"\xe0\x80\xaf", false},         // overlong, three bytes
      {"\xed\xa0\x80", false},         // surrogate U+D800
      {"\xf4\x90\x80\x80", false},     // above U+10FFFF
      {"\xe2\x82", false},             // cut sequence
      {"ok \xc3", false},              // cut at the end
      {"\xc3\x28", false},             // bad continuation byte
  };
  for (const auto& [bytes, valid] : cases) {
    const std::string text =
        MyAesCrypt::encryptMessageWithCounter(alice, bytes, bob.publicKey, counter);
    if (valid) {
      EXPECT_EQ(MyAesCrypt::decryptMessage(bob, text, alice.publicKey), bytes);
    } else {
      EXPECT_THROW((void)MyAesCrypt::decryptMessage(bob, text, alice.publicKey), CryptoError)
          << toHex(asBytes(bytes));
    }
  }
}

TEST_F(MyAesCryptTest, DecryptFailuresAreLoggedAndRaised) {
  const std::string secret = "Teilnahmecode 9bKu";
  const std::string good = MyAesCrypt::encryptMessage(alice, secret, bob.publicKey);
  const std::string ciphertext = good.substr(25);
  const PublicKey edKey = vectorKeyPairEd("alice").publicKey;
  const struct {
    const char* why;
    std::string text;
    PublicKey peer;
  } cases[] = {
      {"counter block not Base64", "AAAA*AAAAAAAAAAAAAAAAAA=:" + ciphertext, alice.publicKey},
      {"ciphertext not Base64", good + "=", alice.publicKey},
      {"counter block of 17 bytes", base64Encode(Bytes(17, 1)) + ":" + ciphertext, alice.publicKey},
      {"counter block of 15 bytes", base64Encode(Bytes(15, 1)) + ":" + ciphertext, alice.publicKey},
      {"no colon", ciphertext, alice.publicKey},
      {"peer key of the wrong type", good, edKey},
  };
  // Each bad input must throw CryptoError and log exactly one warning that carries the thrown
  // message.
  for (const auto& item : cases) {
    lines.clear();
    const std::string error =
        errorOf<CryptoError>([&] { (void)MyAesCrypt::decryptMessage(bob, item.text, item.peer); });
    ASSERT_EQ(lines.size(), 1u) << item.why;
    EXPECT_EQ(lines[0], Log::formatWarning("MyAesCrypt - ", "decryptMessage; error: " + error))
        << item.why;
  }

  // A plaintext that is not UTF-8 is refused, and none of it reaches the log.
  lines.clear();
  // Two bytes that are not UTF-8 come before the secret, so decryption fails only after the
  // plaintext is recovered, and the single warning must not contain the secret.
  const std::string wrongKey = MyAesCrypt::encryptMessageWithCounter(alice, "\xff\xfe" + secret,
                                                                     bob.publicKey, Bytes(16, 5));
  EXPECT_THROW((void)MyAesCrypt::decryptMessage(bob, wrongKey, alice.publicKey), CryptoError);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find(secret), std::string::npos);
}

TEST_F(MyAesCryptTest, AesCreateIvGivesSixteenFreshBytes) {
  const std::string first = MyAesCrypt::aesCreateIV();
  // The IV is returned as Base64: 16 bytes give 24 characters.
  EXPECT_EQ(first.size(), 24u);
  EXPECT_EQ(base64Decode(first)->size(), 16u);
  EXPECT_NE(first, MyAesCrypt::aesCreateIV());
}

TEST(PasswordBytes, OneLowByteForEveryUtf16CodeUnit) {
  const struct {
    std::string utf8;
    std::u16string units;
    std::string bytesHex;
  } cases[] = {
      {"abc", u"abc", "616263"},
      {"ä", u"\u00e4", "e4"},
      {"€", u"\u20ac", "ac"},
      {"Ǥ", u"\u01e4", "e4"},        // low byte as for "ä"
      {"𝄞", u"\U0001D11E", "341e"},  // surrogate pair D834 DD1E
      {"", u"", ""},
      {"a\xff", u"a\ufffd", "61fd"},  // invalid input byte
  };
  for (const auto& item : cases) {
    // The UTF-8 text becomes UTF-16 units, with an invalid byte turned into U+FFFD, and
    // passwordBytes keeps one low byte per unit, so a surrogate pair gives two bytes and distinct
    // characters can share a byte.
    const PasswordUnits units = passwordFromUtf8(item.utf8);
    EXPECT_EQ(units, item.units) << item.bytesHex;
    EXPECT_EQ(toHex(passwordBytes(units).span()), item.bytesHex);
  }
}

TEST(KeyBlob, RoundTripsAndWrongPasswordFailsAtTheMac) {
  const PasswordUnits password = passwordFromUtf8("Passwort-ä");
  const PasswordUnits wrongPasswords[] = {
      passwordFromUtf8("Passwort-a"),
      passwordFromUtf8("Passwort-ä "),
      u"Passwort-\u00c3\u00a4",  // the UTF-8 bytes of "ä" taken as characters
      u"",
  };
  for (size_t length : {0u, 1u, 15u, 16u, 17u, 32u, 64u}) {
    SCOPED_TRACE(length);
    Bytes data(length);
    for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 7 + 1);
    const Bytes blob = MyAesCrypt::encryptKey(data, password);
    // 16 bytes of nonce and 32 of MAC, then PKCS7 padding that always adds one to 16 bytes: 0
    // bytes give 48 + 16 = 64, 16 give 48 + 32 = 80, 17 give 80 too.
    EXPECT_EQ(blob.size(), 48 + (length / 16 + 1) * 16);
    EXPECT_EQ(MyAesCrypt::decryptKey(blob, password).copy(), data);
    // A fresh nonce per call makes two blobs of the same key differ.
    EXPECT_NE(MyAesCrypt::encryptKey(data, password), blob);
    for (const PasswordUnits& wrong : wrongPasswords) {
      // Each wrong password, empty included, must fail at the MAC with AuthenticationError, never
      // reach the padding check.
      EXPECT_THROW((void)MyAesCrypt::decryptKey(blob, wrong), AuthenticationError);
    }
  }
  // Only the low byte counts: "Ǥ" (U+01E4) opens what "ä" (U+00E4) locked.
  const Bytes blob = MyAesCrypt::encryptKey(Bytes(32, 1), passwordFromUtf8("ä"));
  EXPECT_EQ(MyAesCrypt::decryptKey(blob, passwordFromUtf8("Ǥ")).copy(), Bytes(32, 1));
}

// A blob with a valid MAC around the given (already padded) plaintext, so
// that the checks after the MAC can be reached.
Bytes blobAround(const Bytes& padded, const PasswordUnits& password) {
  // Built as the decryptKey checks expect: key from SHA-256 of the password bytes, CBC under that
  // key with the nonce as IV, HMAC-SHA-256 over the ciphertext alone, then nonce, MAC and
  // ciphertext in that order.
  const Bytes nonce(16, 0x42);
  SecureBytes key = sha256(passwordBytes(password).span());
  const Bytes ciphertext = aes256CbcEncrypt(key.span(), nonce, padded);
  const Bytes mac = hmacSha256(key.span(), ciphertext);
  Bytes blob = nonce;
  blob.insert(blob.end(), mac.begin(), mac.end());
  blob.insert(blob.end(), ciphertext.begin(), ciphertext.end());
  return blob;
}

TEST(KeyBlob, DamagedBlobsFailWithTheirMessages) {
  const PasswordUnits password = passwordFromUtf8("geheim");
  // 32 bytes of data make a 96-byte blob: 16 of nonce, 32 of MAC, 48 of ciphertext.
  const Bytes good = MyAesCrypt::encryptKey(Bytes(32, 9), password);
  auto cut = [&](size_t length) { return Bytes(good.begin(), good.begin() + length); };
  auto flipped = [&](size_t index) {
    Bytes copy = good;
    copy[index] ^= 0x80;
    return copy;
  };
  Bytes badFill(32, 0x02);
  badFill[31] = 0x03;  // claims three pad bytes, but two of them are 0x02
  const struct {
    const char* why;
    Bytes blob;
    std::string message;
  } cases[] = {
      {"empty", {}, "Expected nonce with 16 bytes, got 0 bytes"},
      {"shorter than a nonce", cut(10), "Expected nonce with 16 bytes, got 10 bytes"},
      {"nonce only", cut(16), "Expected MAC with 32 bytes, got 0 bytes"},
      {"MAC cut", cut(47), "Expected MAC with 32 bytes, got 31 bytes"},
      {"ciphertext cut", cut(95), "Invalid cipherText length: 47"},
      {"no ciphertext", blobAround({}, password), "The decrypted bytes are missing padding"},
      {"pad byte zero", blobAround(Bytes(16, 0), password),
       "The decrypted bytes have invalid PKCS7 padding length in the end: 0"},
      {"pad byte above 16", blobAround(Bytes(32, 17), password),
       "The decrypted bytes have invalid PKCS7 padding length in the end: 17"},
      {"pad bytes differ", blobAround(badFill, password),
       "The decrypted bytes have invalid PKCS7 padding length in the end: 3"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(errorOf<CryptoError>([&] { (void)MyAesCrypt::decryptKey(item.blob, password); }),
              item.message)
        << item.why;
  }
  // Bytes 16 and 47 are the first and last of the MAC, 48 and 95 the first and last of the
  // ciphertext; flipping any of them must fail authentication.
  for (size_t index : {16u, 47u, 48u, 95u}) {  // MAC and ciphertext bytes
    EXPECT_THROW((void)MyAesCrypt::decryptKey(flipped(index), password), AuthenticationError)
        << index;
  }
  // The nonce length is checked when encrypting too, with the same message as on decryption.
  EXPECT_EQ(errorOf<CryptoError>(
                [&] { (void)MyAesCrypt::encryptKeyWithNonce(Bytes(32), password, Bytes(15)); }),
            "Expected nonce with 16 bytes, got 15 bytes");
}

}  // namespace
}  // namespace vorlix::test

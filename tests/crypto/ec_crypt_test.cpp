/*
 * Tests MyEcCrypt's X25519 and Ed25519 handling: making pairs at random or from 32-byte seeds,
 * splitting 64 concatenated public key bytes into an Ed25519 key followed by an X25519 key, key
 * agreement and what it refuses, and creating and verifying signatures. Verification returns false
 * for a well-formed signature that does not match and throws CryptoError when a key, signature or
 * its Base64 has the wrong form. The last tests check that signing and agreement follow a pair's
 * current contents and keep many different keys apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "crypto_fixtures.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/crypto_error.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix::test {
namespace {

TEST(MyEcCrypt, FreshPairsAreClampedDerivedAndDistinct) {
  auto first = MyEcCrypt::createKeyPairX();
  auto second = MyEcCrypt::createKeyPairX();
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->privateKey.size(), 32u);
  // The private key is clamped: its three lowest bits are clear and its top two bits are 01.
  EXPECT_EQ(first->privateKey[0] & 0x07, 0);
  EXPECT_EQ(first->privateKey[31] & 0xc0, 0x40);
  EXPECT_NE(first->privateKey, second->privateKey);
  // Deriving again from the private key taken as a seed must give the same public key.
  EXPECT_EQ(MyEcCrypt::createKeyPairXFromSeed(first->privateKey.span()).publicKey,
            first->publicKey);

  auto ed = MyEcCrypt::createKeyPairEd();
  auto otherEd = MyEcCrypt::createKeyPairEd();
  ASSERT_TRUE(ed && otherEd);
  EXPECT_NE(ed->seed, otherEd->seed);
  EXPECT_EQ(MyEcCrypt::createKeyPairEdFromSeed(ed->seed.span()).publicKey, ed->publicKey);
  EXPECT_EQ(ed->publicKey.type, KeyType::ed25519);
}

TEST(MyEcCrypt, SeedsOfWrongLengthAreRefused) {
  for (size_t length : {0u, 31u, 33u, 64u}) {
    const Bytes seed(length, 7);
    // The X25519 and Ed25519 messages differ in wording, so each is checked separately.
    EXPECT_EQ(errorOf<CryptoError>([&] { (void)MyEcCrypt::createKeyPairXFromSeed(seed); }),
              "Seed must be 32 bytes");
    EXPECT_EQ(errorOf<CryptoError>([&] { (void)MyEcCrypt::createKeyPairEdFromSeed(seed); }),
              "Seed must have 32 bytes");
  }
}

// The first 32 bytes always become the Ed25519 key and the rest the X25519 key, whatever its
// length: 32 bytes give only Ed25519, 20 give neither, and 70 give an X25519 key of 38 bytes.
TEST(MyEcCrypt, SplitsCombinedPublicKeysWithoutLengthCheck) {
  Bytes bytes(64);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);

  PublicKeys both = MyEcCrypt::createPublicKeysFromConcat(bytes);
  ASSERT_TRUE(both.ed && both.x);
  EXPECT_EQ(both.ed->bytes, Bytes(bytes.begin(), bytes.begin() + 32));
  EXPECT_EQ(both.ed->type, KeyType::ed25519);
  EXPECT_EQ(both.x->bytes, Bytes(bytes.begin() + 32, bytes.end()));
  EXPECT_EQ(both.x->type, KeyType::x25519);

  PublicKeys edOnly = MyEcCrypt::createPublicKeysFromConcat(std::span(bytes).first(32));
  EXPECT_TRUE(edOnly.ed);
  EXPECT_FALSE(edOnly.x);
  PublicKeys none = MyEcCrypt::createPublicKeysFromConcat(std::span(bytes).first(20));
  EXPECT_FALSE(none.ed || none.x);
  PublicKeys longX = MyEcCrypt::createPublicKeysFromConcat(Bytes(70, 1));
  ASSERT_TRUE(longX.x);
  EXPECT_EQ(longX.x->bytes.size(), 38u);
}

TEST(MyEcCrypt, ReadsACombinedPublicKeyText) {
  const std::string concat = loadVector("keys.json")["bob"]["public_keys_concat"];
  // Surrounding whitespace is trimmed before parsing; dropping the first character breaks the text
  // and yields no keys at all.
  PublicKeys trimmed = MyEcCrypt::publicKeysFromConcatText(" \t" + concat + "\r\n");
  ASSERT_TRUE(trimmed.ed && trimmed.x);
  EXPECT_EQ(trimmed.x->bytes, vectorKeyPairX("bob").publicKey.bytes);
  EXPECT_EQ(trimmed.ed->bytes, vectorKeyPairEd("bob").publicKey.bytes);

  PublicKeys broken = MyEcCrypt::publicKeysFromConcatText(concat.substr(1));
  EXPECT_FALSE(broken.ed || broken.x);
}

TEST(MyEcCrypt, KeyAgreementRefusesUnfitPeerKeys) {
  KeyPairX alice = vectorKeyPairX("alice");
  PublicKey edKey = vectorKeyPairEd("bob").publicKey;
  // An Ed25519 key given where X25519 is needed throws invalid_argument naming the remotePublicKey
  // parameter, not CryptoError.
  EXPECT_NE(errorOf<std::invalid_argument>([&] {
              (void)MyEcCrypt::sharedSecretWithPubKey(alice, edKey);
            }).find("remotePublicKey"),
            std::string::npos);
  // A peer key of small order would give an all-zero secret.
  const PublicKey zero = MyEcCrypt::createPublicKeyXFromSeed(Bytes(32, 0));
  EXPECT_THROW((void)MyEcCrypt::sharedSecretWithPubKey(alice, zero), CryptoError);
  // A 31-byte X25519 key is refused with CryptoError.
  const PublicKey shortKey = MyEcCrypt::createPublicKeyXFromSeed(Bytes(31, 9));
  EXPECT_THROW((void)MyEcCrypt::sharedSecretWithPubKey(alice, shortKey), CryptoError);
}

TEST(MyEcCrypt, SignatureVerifiesOnlyForTheExactText) {
  KeyPairEd alice = vectorKeyPairEd("alice");
  const std::string text = "Message-Type: ballot\nVoting-Id: 17\n";
  const std::string signature = MyEcCrypt::createSignatureString(text, alice);
  // 64 signature bytes give 88 Base64 characters.
  EXPECT_EQ(signature.size(), 88u);
  EXPECT_TRUE(MyEcCrypt::verifySignature(text, signature, alice.publicKey));

  Bytes flipped = *base64Decode(signature);
  flipped[10] ^= 0x01;
  // y = 2 is not the y-coordinate of a curve point.
  Bytes noPoint(32, 0);
  noPoint[0] = 2;
  Bytes rNoPoint = *base64Decode(signature);
  // The first 32 bytes of the signature, R, are overwritten with the non-point.
  std::copy(noPoint.begin(), noPoint.end(), rNoPoint.begin());
  const struct {
    const char* why;
    std::string text;
    std::string signature;
    PublicKey key;
  } rejected[] = {
      {"trailing newline added", text + "\n", signature, alice.publicKey},
      {"trailing newline removed", text.substr(0, text.size() - 1), signature, alice.publicKey},
      {"signature byte changed", text, base64Encode(flipped), alice.publicKey},
      {"other signer's key", text, signature, vectorKeyPairEd("bob").publicKey},
      {"key not a curve point", text, signature, MyEcCrypt::createPublicKeyEdFromSeed(noPoint)},
      {"R not a curve point", text, base64Encode(rNoPoint), alice.publicKey},
  };
  // Each mismatch returns false instead of throwing, even when a point does not decode.
  for (const auto& item : rejected) {
    EXPECT_FALSE(MyEcCrypt::verifySignature(item.text, item.signature, item.key)) << item.why;
  }
}

TEST(MyEcCrypt, SignatureWithSAtOrAboveTheGroupOrderIsFalse) {
  KeyPairEd alice = vectorKeyPairEd("alice");
  const std::string text = "abc";
  Bytes signature = *base64Decode(MyEcCrypt::createSignatureString(text, alice));
  // S + L, little-endian: the same S modulo L, but not in its reduced form.
  const Bytes order = hexBytes("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
  // Byte-wise addition with carry, least significant byte first; a carry of zero at the end means
  // S + L still fits 32 bytes, so only reduction, not length, can reject it.
  unsigned carry = 0;
  for (size_t i = 0; i < 32; ++i) {
    unsigned sum = signature[32 + i] + order[i] + carry;
    signature[32 + i] = static_cast<uint8_t>(sum);
    carry = sum >> 8;
  }
  ASSERT_EQ(carry, 0u);
  EXPECT_FALSE(MyEcCrypt::verifySignature(text, base64Encode(signature), alice.publicKey));
}

TEST(MyEcCrypt, VerifyRaisesForMalformedKeysAndSignatures) {
  KeyPairEd alice = vectorKeyPairEd("alice");
  const std::string signature = MyEcCrypt::createSignatureString("x", alice);
  const Bytes signatureBytes = *base64Decode(signature);
  const PublicKey shortKey =
      MyEcCrypt::createPublicKeyEdFromSeed(std::span(alice.publicKey.bytes).first(31));
  const PublicKey longKey = MyEcCrypt::createPublicKeyEdFromSeed(Bytes(33, 1));
  const struct {
    std::string signature;
    PublicKey key;
    // Lengths are checked with exact messages; text that is not valid Base64 only needs to throw
    // some CryptoError.
    std::string message;  // empty: any CryptoError
  } cases[] = {
      {signature, shortKey, "Invalid public key length"},
      {signature, longKey, "Invalid public key length"},
      {base64Encode(std::span(signatureBytes).first(63)), alice.publicKey,
       "Invalid signature length"},
      {base64Encode(Bytes(65, 0)), alice.publicKey, "Invalid signature length"},
      {signature.substr(1), alice.publicKey, ""},
      {signature + "\n", alice.publicKey, ""},
  };
  for (const auto& item : cases) {
    const std::string error = errorOf<CryptoError>(
        [&] { (void)MyEcCrypt::verifySignature("x", item.signature, item.key); });
    if (!item.message.empty()) {
      EXPECT_EQ(error, item.message);
    }
  }
}

TEST(MyEcCrypt, KeyObjectFollowsChangesOfThePair) {
  KeyPairEd pair = vectorKeyPairEd("alice");
  KeyPairEd copy = pair;
  const KeyPairEd bob = vectorKeyPairEd("bob");
  EXPECT_TRUE(
      MyEcCrypt::verifySignature("t", MyEcCrypt::createSignatureString("t", copy), pair.publicKey));
  // Giving the pair another seed must sign with that seed, not the old one.
  pair.seed = bob.seed;
  pair.publicKey = bob.publicKey;
  EXPECT_TRUE(
      MyEcCrypt::verifySignature("t", MyEcCrypt::createSignatureString("t", pair), bob.publicKey));
  EXPECT_TRUE(MyEcCrypt::verifySignature("t", MyEcCrypt::createSignatureString("t", copy),
                                         vectorKeyPairEd("alice").publicKey));

  KeyPairX x = vectorKeyPairX("alice");
  const KeyPairX server = vectorKeyPairX("server");
  const PublicKey bobX = vectorKeyPairX("bob").publicKey;
  (void)MyEcCrypt::sharedSecretWithPubKey(x, bobX);
  x.privateKey = server.privateKey;
  EXPECT_EQ(MyEcCrypt::sharedSecretWithPubKey(x, bobX),
            MyEcCrypt::sharedSecretWithPubKey(server, bobX));
}

TEST(MyEcCrypt, ManyPeersKeepTheirOwnKeys) {
  // More peers than the library key objects kept for reuse, each used twice.
  std::vector<KeyPairEd> signers;
  std::vector<KeyPairX> peers;
  // Twelve distinct seeds, each making one Ed25519 and one X25519 pair.
  for (uint8_t i = 0; i < 12; ++i) {
    signers.push_back(MyEcCrypt::createKeyPairEdFromSeed(Bytes(32, i)));
    peers.push_back(MyEcCrypt::createKeyPairXFromSeed(Bytes(32, i)));
  }
  const KeyPairX own = vectorKeyPairX("alice");
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < signers.size(); ++i) {
      const std::string signature = MyEcCrypt::createSignatureString("text", signers[i]);
      EXPECT_TRUE(MyEcCrypt::verifySignature("text", signature, signers[i].publicKey)) << i;
      const auto& other = signers[(i + 1) % signers.size()];
      // A signature must fail against the next signer's key, and agreement must give the same
      // secret from either side.
      EXPECT_FALSE(MyEcCrypt::verifySignature("text", signature, other.publicKey)) << i;
      EXPECT_EQ(MyEcCrypt::sharedSecretWithPubKey(own, peers[i].publicKey),
                MyEcCrypt::sharedSecretWithPubKey(peers[i], own.publicKey))
          << i;
    }
  }
}

}  // namespace
}  // namespace vorlix::test

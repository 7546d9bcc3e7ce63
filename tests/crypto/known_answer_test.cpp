// Published known-answer vectors for the primitives under our crypt classes.

#include <gtest/gtest.h>

#include "crypto_fixtures.h"
#include "utils/crypt/aes_primitives.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix::test {
namespace {

// Parsing throws on malformed data, which fails the test that called it.
nlohmann::json loadData(const std::string& fileName) {
  return nlohmann::json::parse(readDataFile(fileName));
}

// Reads a hex string under the key; at() throws if the key is missing.
Bytes hexField(const nlohmann::json& object, const char* key) {
  return hexBytes(object.at(key).get<std::string>());
}

// The secret key of each case serves as the Ed25519 seed. Ed25519 signatures are deterministic, so
// the signature can be compared exactly; the signature string is the Base64 of the raw signature
// bytes.
TEST(KnownAnswers, Ed25519SignaturesOfRfc8032) {
  const nlohmann::json data = loadData("rfc8032_ed25519.json");
  for (const auto& vector : data["cases"]) {
    SCOPED_TRACE(vector["name"].get<std::string>());
    KeyPairEd pair = MyEcCrypt::createKeyPairEdFromSeed(hexField(vector, "secret_key"));
    EXPECT_EQ(pair.publicKey.bytes, hexField(vector, "public_key"));
    EXPECT_EQ(pair.publicKey.type, KeyType::ed25519);
    // Messages are stored as hex, so any bytes, an empty message included, can be carried.
    const std::string message = toString(hexField(vector, "message"));
    const std::string signature = MyEcCrypt::createSignatureString(message, pair);
    EXPECT_EQ(signature, base64Encode(hexField(vector, "signature")));
    // The signature just made must also pass verification with the derived public key.
    EXPECT_TRUE(MyEcCrypt::verifySignature(message, signature, pair.publicKey));
  }
}

TEST(KnownAnswers, X25519SingleCallsOfRfc7748) {
  // The scalars are not clamped and the second u has its top bit set: making
  // a pair clamps the scalar, and the peer's top bit is ignored.
  const nlohmann::json data = loadData("rfc7748_x25519.json");
  for (const auto& vector : data["scalar_mult"]) {
    KeyPairX own = MyEcCrypt::createKeyPairXFromSeed(hexField(vector, "scalar"));
    // The u value is taken directly as the peer's public key.
    PublicKey peer = MyEcCrypt::createPublicKeyXFromSeed(hexField(vector, "u"));
    EXPECT_EQ(MyEcCrypt::sharedSecretWithPubKey(own, peer).copy(), hexField(vector, "output"));
  }
}

// Both pairs come from the RFC's private keys; the public keys must match the RFC, and each side's
// secret with the other's public key must equal the stated one.
TEST(KnownAnswers, X25519KeyExchangeOfRfc7748) {
  const auto vector = loadData("rfc7748_x25519.json")["key_exchange"];
  KeyPairX alice = MyEcCrypt::createKeyPairXFromSeed(hexField(vector, "alice_private"));
  KeyPairX bob = MyEcCrypt::createKeyPairXFromSeed(hexField(vector, "bob_private"));
  EXPECT_EQ(alice.publicKey.bytes, hexField(vector, "alice_public"));
  EXPECT_EQ(bob.publicKey.bytes, hexField(vector, "bob_public"));
  const Bytes shared = hexField(vector, "shared_secret");
  EXPECT_EQ(MyEcCrypt::sharedSecretWithPubKey(alice, bob.publicKey).copy(), shared);
  EXPECT_EQ(MyEcCrypt::sharedSecretWithPubKey(bob, alice.publicKey).copy(), shared);
}

TEST(KnownAnswers, Aes256CbcOfSp800_38a) {
  const auto vector = loadData("nist_sp800_38a_aes256.json")["cbc_encrypt"];
  const Bytes key = hexField(vector, "key");
  const Bytes iv = hexField(vector, "iv");
  const Bytes plaintext = hexField(vector, "plaintext");
  const Bytes ciphertext = hexField(vector, "ciphertext");
  EXPECT_EQ(aes256CbcEncrypt(key, iv, plaintext), ciphertext);
  // Decryption with the same key and IV must return the plaintext exactly.
  EXPECT_EQ(aes256CbcDecrypt(key, iv, ciphertext).copy(), plaintext);
}

TEST(KnownAnswers, Aes256CtrOfSp800_38a) {
  const auto vector = loadData("nist_sp800_38a_aes256.json")["ctr_encrypt"];
  const Bytes key = hexField(vector, "key");
  const Bytes counter = hexField(vector, "counter");
  const Bytes plaintext = hexField(vector, "plaintext");
  const Bytes ciphertext = hexField(vector, "ciphertext");
  EXPECT_EQ(aes256Ctr(key, counter, plaintext), ciphertext);
  // CTR combines the data with the same keystream in both directions, so the same call also
  // decrypts.
  EXPECT_EQ(aes256Ctr(key, counter, ciphertext), plaintext);
  // A cut last block uses only the start of its keystream block.
  const std::span<const uint8_t> cut(plaintext.data(), 50);
  EXPECT_EQ(aes256Ctr(key, counter, cut), Bytes(ciphertext.begin(), ciphertext.begin() + 50));
}

// A single case from RFC 4231: key, data and expected MAC come from the file.
TEST(KnownAnswers, HmacSha256OfRfc4231) {
  const auto vector = loadData("rfc4231_hmac_sha256.json");
  EXPECT_EQ(hmacSha256(hexField(vector, "key"), hexField(vector, "data")),
            hexField(vector, "hmac"));
}

}  // namespace
}  // namespace vorlix::test

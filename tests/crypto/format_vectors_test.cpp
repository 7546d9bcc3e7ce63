// The shared format vectors made by an independent implementation: keys,
// encrypted fields and password-protected key blobs, byte for byte.

#include <gtest/gtest.h>

#include "crypto_fixtures.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix::test {
namespace {

// Uses at(), so a missing key throws and fails the test instead of yielding an empty value; a
// value that is not a string throws as well.
std::string field(const nlohmann::json& object, const char* key) {
  return object.at(key).get<std::string>();
}

TEST(FormatVectors, KeysConcatTextAndIdentifier) {
  const auto identities = loadVector("keys.json");
  // The vector file is an object of three named identities; items() yields each name, which
  // SCOPED_TRACE reports with any failure.
  ASSERT_EQ(identities.size(), 3u);
  for (const auto& [name, identity] : identities.items()) {
    SCOPED_TRACE(name);
    // The stored private key is compared with the clamped form, not with the seed, so creating a
    // pair from a seed has to clamp the scalar itself.
    KeyPairX x = MyEcCrypt::createKeyPairXFromSeed(hexBytes(field(identity, "x25519_seed_hex")));
    EXPECT_EQ(x.privateKey.copy(), hexBytes(field(identity, "x25519_private_clamped_hex")));
    EXPECT_EQ(x.publicKey.bytes, hexBytes(field(identity, "x25519_public_hex")));
    EXPECT_EQ(x.publicKey.type, KeyType::x25519);

    // The stored clamped key used as a seed again gives the same pair.
    KeyPairX again = MyEcCrypt::createKeyPairXFromSeed(x.privateKey.span());
    EXPECT_EQ(again.privateKey, x.privateKey);
    EXPECT_EQ(again.publicKey, x.publicKey);

    KeyPairEd ed =
        MyEcCrypt::createKeyPairEdFromSeed(hexBytes(field(identity, "ed25519_seed_hex")));
    EXPECT_EQ(ed.publicKey.bytes, hexBytes(field(identity, "ed25519_public_hex")));

    const std::string concat = field(identity, "public_keys_concat");
    EXPECT_EQ(MyEcCrypt::concatPublicKeys(ed.publicKey, x.publicKey), concat);
    // Fixes the text at 88 characters, so a change in how either key is written shows even where
    // writing and reading still agree with each other.
    EXPECT_EQ(concat.size(), 88u);
    // The identifier is derived from the X25519 public key alone.
    EXPECT_EQ(MyEcCrypt::hashFromPublicKeyX(x.publicKey), field(identity, "key_identifier"));

    // Reading the text back must give both keys, and writing them again must reproduce the same
    // text.
    PublicKeys read = MyEcCrypt::createPublicKeysFromConcat(*base64Decode(concat));
    ASSERT_TRUE(read.ed && read.x);
    EXPECT_EQ(*read.ed, ed.publicKey);
    EXPECT_EQ(*read.x, x.publicKey);
    EXPECT_EQ(MyEcCrypt::concatPublicKeys(*read.ed, *read.x), concat);
  }
}

TEST(FormatVectors, EncryptedFields) {
  for (const auto& vector : loadVector("encrypted-fields.json")) {
    SCOPED_TRACE(field(vector, "text"));
    KeyPairX sender = vectorKeyPairX(field(vector, "sender"));
    KeyPairX recipient = vectorKeyPairX(field(vector, "recipient"));
    const Bytes secret = hexBytes(field(vector, "shared_secret_hex"));
    // Each side combines its own pair with the other side's public key; both directions must give
    // the vector's secret.
    EXPECT_EQ(MyEcCrypt::sharedSecretWithPubKey(sender, recipient.publicKey).copy(), secret);
    EXPECT_EQ(MyEcCrypt::sharedSecretWithPubKey(recipient, sender.publicKey).copy(), secret);

    const std::string plaintext = field(vector, "plaintext");
    // The fixed counter block from the vector makes the output reproducible, so it can be compared
    // with the other implementation's text byte for byte.
    EXPECT_EQ(MyAesCrypt::encryptMessageWithCounter(sender, plaintext, recipient.publicKey,
                                                    hexBytes(field(vector, "counter_block_hex"))),
              field(vector, "text"));
    EXPECT_EQ(MyAesCrypt::decryptMessage(recipient, field(vector, "text"), sender.publicKey),
              plaintext);
  }
}

TEST(FormatVectors, KeyBlobs) {
  for (const auto& vector : loadVector("key-blobs.json")) {
    SCOPED_TRACE(field(vector, "password"));
    // The password bytes are checked on their own, so a wrong text-to-bytes conversion can be told
    // apart from a wrong blob.
    const PasswordUnits password = passwordFromUtf8(field(vector, "password"));
    EXPECT_EQ(toHex(passwordBytes(password).span()), field(vector, "password_bytes_hex"));

    const Bytes data = hexBytes(field(vector, "data_hex"));
    // The fixed nonce makes the blob reproducible; decrypting the stored blob with the same
    // password must then give the data back.
    const Bytes blob =
        MyAesCrypt::encryptKeyWithNonce(data, password, hexBytes(field(vector, "nonce_hex")));
    EXPECT_EQ(base64Encode(blob), field(vector, "blob_b64"));
    EXPECT_EQ(MyAesCrypt::decryptKey(*base64Decode(field(vector, "blob_b64")), password).copy(),
              data);
  }
}

}  // namespace
}  // namespace vorlix::test

/*
 * Tests AppBox and UserBox against a temporary folder. AppBox writes the last wallet into a plain
 * store named appBox, and the test reads it back directly through Store::open. UserBox opens an
 * encrypted store whose name is built from the MD5 hex of the wallet's public key. The UserBox
 * tests check the debug lines that initBox and getValue log, defaults for absent keys, values kept
 * across reopening, last groups looked up per server, and that a different store key is refused
 * without overwriting the file.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "objects/storage/app_box.h"
#include "objects/storage/user_box.h"
#include "stores/store_test_util.h"
#include "support/log_capture.h"
#include "support/main_loop.h"
#include "utils/log.h"

namespace vorlix {
namespace {

using test::LogCapture;
using test::TempDir;
using test::testStoreKey;

// Builds a fixed 32-byte key whose byte i is i * 7 + 1 (1, 8, 15, ...), so every call gives the
// same bytes and therefore the same box name.
PublicKey publicKeyX() {
  PublicKey key;
  for (uint8_t i = 0; i < 32; ++i) key.bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
  return key;
}

// Uses OpenSSL's one-shot EVP_Digest with MD5 into a 16-byte buffer. A failed digest is recorded
// in the calling test, and only the length actually written is hex-encoded.
std::string md5Hex(const Bytes& bytes) {
  uint8_t digest[16];
  unsigned length = 0;
  EXPECT_EQ(EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr), 1);
  return toHex(std::span<const uint8_t>(digest, length));
}

TEST(AppBox, OpensAppBoxAndWritesTheLastWallet) {
  TempDir dir;
  LogCapture log;
  AppBox appBox;
  ASSERT_TRUE(appBox.initBox(dir.path()));
  ASSERT_TRUE(appBox.setValue("wallet-7"));
  appBox.close();
  // Only the initBox line reaches the capture; setValue and close log nothing here.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{Log::formatDebug("AppBox", "initBox; boxName: appBox")}));

  // Opening with no key reads the same file as a plain store, showing that AppBox keeps the wallet
  // unencrypted under the key AppBoxEnum.lastWallet.
  auto store = Store::open(dir.path(), "appBox", std::nullopt, nullptr);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->get("AppBoxEnum.lastWallet"), Value("wallet-7"));
  EXPECT_FALSE(AppBox().setValue("x")) << "writing without an open store fails";
}

TEST(UserBox, FirstOpenSetsTheLastGroupAndLeavesModeratorAbsent) {
  TempDir dir;
  const std::string name = "userBox-" + md5Hex(publicKeyX().bytes);
  LogCapture log;
  UserBox userBox;
  ASSERT_TRUE(userBox.initBox(dir.path(), publicKeyX(), testStoreKey()));
  EXPECT_EQ(UserBox::boxName(publicKeyX()), name);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / (name + ".sqlite")));

  // moderatorLastGroupId already reads as empty text rather than the supplied default "unset", so
  // the first initBox writes it; its log line ends in "=> " with nothing after.
  EXPECT_EQ(userBox.getValue(UserBoxEnum::moderatorLastGroupId, Value("unset")), Value(""));
  // moderator, by contrast, is not written on first open, so getValue falls back to the given
  // default false.
  EXPECT_FALSE(userBox.box()->contains("UserBoxEnum.moderator"));
  EXPECT_EQ(userBox.getValue(UserBoxEnum::moderator, Value(false)), Value(false));
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           Log::formatDebug("MyBox", "initBox; boxName: " + name),
                           Log::formatDebug("MyBox",
                                            "getValue: UserBoxEnum.moderatorLastGroupId, "
                                            "{ifNotExists: unset} => "),
                           Log::formatDebug("MyBox",
                                            "getValue: UserBoxEnum.moderator, "
                                            "{ifNotExists: false} => false"),
                       }));
}

TEST(UserBox, KeepsSettingsAndGroupsPerServerEncrypted) {
  TempDir dir;
  {
    UserBox userBox;
    ASSERT_TRUE(userBox.initBox(dir.path(), publicKeyX(), testStoreKey()));
    ASSERT_TRUE(userBox.setValue(UserBoxEnum::moderator, Value(true)));
    ASSERT_TRUE(userBox.setValue(UserBoxEnum::moderatorLastGroupId, Value("g-9")));
    ASSERT_TRUE(userBox.setValue(UserBoxEnum::userLastServer, Value("https://a.example")));
    // Last groups are kept per server URL; the later read through a VotingServer with the same url
    // finds the entry written here by string, and the reverse.
    ASSERT_TRUE(userBox.setLastGroupIdByServer("https://a.example", "group-a"));
    VotingServer server;
    server.url = "https://b.example";
    ASSERT_TRUE(userBox.setLastGroupIdByServer(server, "group-b"));
  }
  // The inner scope destroyed the first UserBox, so this second one must find every value in the
  // file.
  UserBox userBox;
  ASSERT_TRUE(userBox.initBox(dir.path(), publicKeyX(), testStoreKey()));
  EXPECT_EQ(userBox.getValue(UserBoxEnum::moderator, Value(false)), Value(true));
  EXPECT_EQ(userBox.getValue(UserBoxEnum::moderatorLastGroupId, Value()), Value("g-9"));
  EXPECT_EQ(userBox.getValue(UserBoxEnum::userLastServer, Value()), Value("https://a.example"));
  EXPECT_EQ(userBox.getLastGroupIdByServer("https://a.example"), "group-a");
  VotingServer server;
  server.url = "https://b.example";
  EXPECT_EQ(userBox.getLastGroupIdByServer(server), "group-b");
  // An unknown server gives empty text rather than a failure.
  EXPECT_EQ(userBox.getLastGroupIdByServer("https://unknown.example"), "");
  userBox.close();

  // Another wallet's key does not open it, and nothing was overwritten.
  UserBox other;
  EXPECT_FALSE(other.initBox(dir.path(), publicKeyX(), testStoreKey(1)));
  // After the refused initBox, getValue answers with the default, not with a stored value.
  EXPECT_EQ(other.getValue(UserBoxEnum::moderator, Value(false)), Value(false));
  // The closed userBox opens again with the right key, and the stored true is still there.
  ASSERT_TRUE(userBox.initBox(dir.path(), publicKeyX(), testStoreKey()));
  EXPECT_EQ(userBox.getValue(UserBoxEnum::moderator, Value(false)), Value(true));
}

}  // namespace
}  // namespace vorlix

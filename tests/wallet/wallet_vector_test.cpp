// The wallet file made by an independent implementation: read, unlocked,
// written back byte for byte, with its identifier, store key and file name.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "objects/wallet.h"
#include "support/vectors.h"
#include "utils/crypt/my_aes_crypt.h"
#include "wallet_fixture.h"

namespace vorlix::test {
namespace {

// Each test gets the vector text and its expected values, and a newly read, still locked wallet.
class AnnaMariaWallet : public ::testing::Test {
 protected:
  void SetUp() override {
    // The zone is set for the whole process before any date is read or printed. The local times
    // expected below, and the time in the file name, assume this zone.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    text = readVectorText("wallet-anna-maria.txt");
    expected = loadVector("wallet-anna-maria.json");
    password = passwordFromUtf8(expected["password"].get<std::string>());
    wallet = Wallet::fromYaml(text);
    ASSERT_NE(wallet, nullptr);
  }

  std::string text;
  nlohmann::json expected;
  PasswordUnits password;
  std::shared_ptr<Wallet> wallet;
};

TEST_F(AnnaMariaWallet, ReadsLockedWithEveryField) {
  const Account& own = *wallet->account;
  EXPECT_EQ(own.mode, Mode::wallet);
  EXPECT_EQ(own.name, "Anna Maria");
  EXPECT_FALSE(own.userId.has_value());
  EXPECT_FALSE(own.keyPairX.has_value());
  EXPECT_FALSE(wallet->pwdBytes.has_value());
  // dateC prints in local time with milliseconds, while dateU below keeps six digits of fraction,
  // so reading and printing keep the precision as stored.
  EXPECT_EQ(toIso8601Local(*own.dateC), "2024-03-05T14:07:09.123");

  ASSERT_EQ(wallet->servers.size(), 1u);
  const VotingServer& server = *wallet->servers[0];
  EXPECT_EQ(server.url, "https://127.0.0.1:8443/vorlix");
  EXPECT_EQ(server.name, "Demo-Server");
  EXPECT_EQ(server.community, "Demo-Verein");
  auto keys = loadVector("keys.json")["server"];
  ASSERT_TRUE(server.publicKeyX && server.publicKeyEd);
  EXPECT_EQ(toHex(server.publicKeyX->bytes), keys["x25519_public_hex"]);
  EXPECT_EQ(toHex(server.publicKeyEd->bytes), keys["ed25519_public_hex"]);

  ASSERT_EQ(server.accounts.size(), 1u);
  const Account& event = *server.accounts[0];
  EXPECT_EQ(event.mode, Mode::voting);
  EXPECT_FALSE(event.userId.has_value());
  EXPECT_TRUE(event.userIdEnc.has_value());
  EXPECT_EQ(event.eventId, expected["server_account"]["event_id"].get<std::string>());
  EXPECT_EQ(event.votings, expected["server_account"]["votings"].get<std::vector<std::string>>());
  EXPECT_EQ(toIso8601Local(*event.dateU), "2024-03-06T09:30:15.250500");
  EXPECT_TRUE(event.isValidAccount());
}

TEST_F(AnnaMariaWallet, UnlocksWithItsPasswordOnly) {
  EXPECT_FALSE(wallet->decryptAccounts(passwordFromUtf8("geheim-a")));
  EXPECT_FALSE(wallet->pwdBytes.has_value());
  EXPECT_FALSE(wallet->account->keyPairX.has_value());
  // A failed unlock leaves no wallet id and no store key; both appear only after the right
  // password.
  EXPECT_TRUE(wallet->walledId().empty());
  EXPECT_FALSE(wallet->pwdForStrings().has_value());

  ASSERT_TRUE(wallet->decryptAccounts(password));
  // After unlocking, pwdBytes holds exactly the password units.
  EXPECT_EQ(wallet->pwdBytes, password);
  const Account& own = *wallet->account;
  EXPECT_EQ(toHex(own.publicKeyX()->bytes), expected["wallet_account"]["x25519_public_hex"]);
  EXPECT_EQ(toHex(own.publicKeyEd()->bytes), expected["wallet_account"]["ed25519_public_hex"]);
  EXPECT_EQ(wallet->walledId(), expected["wallet_id"]);
  EXPECT_EQ(toHex(wallet->pwdForStrings()->span()), expected["store_key_hex"]);

  VotingServer& server = *wallet->servers[0];
  const Account& event = *server.accounts[0];
  EXPECT_EQ(toHex(event.publicKeyX()->bytes), expected["server_account"]["x25519_public_hex"]);
  EXPECT_EQ(toHex(event.publicKeyEd()->bytes), expected["server_account"]["ed25519_public_hex"]);
  ASSERT_TRUE(server.decryptAccountsUserId(password));
  EXPECT_EQ(event.userId, expected["server_account"]["user_id"].get<std::string>());
}

TEST_F(AnnaMariaWallet, WritesBackByteForByte) {
  // Writing must reproduce the file exactly, both while locked and after both unlock steps.
  EXPECT_EQ(wallet->toYaml(), text) << "locked";
  ASSERT_TRUE(wallet->decryptAccounts(password));
  ASSERT_TRUE(wallet->servers[0]->decryptAccountsUserId(password));
  EXPECT_EQ(wallet->toYaml(), text) << "unlocked, user ids decrypted";
}

TEST_F(AnnaMariaWallet, ExportFileName) {
  ASSERT_TRUE(wallet->decryptAccounts(password));
  // The time has 59.999999 seconds, but the name keeps only up to the minute: 240305-1407.
  const DateTime at = localDateTime(2024, 3, 5, 14, 7, 59, 999999);
  EXPECT_EQ(walletExportFileName(wallet.get(), at),
            expected["export_file_name_at_2024-03-05T14:07"].get<std::string>());
  // Without a wallet, the name part is the text {n}.
  EXPECT_EQ(walletExportFileName(nullptr, at), "Vorlix-{n}-240305-1407.txt");
  wallet->account->name = "Jo Doe/ä.x";
  // The space, the slash and "ä" become dashes while the dot stays, giving Jo-Doe--.x.
  EXPECT_EQ(walletExportFileName(wallet.get(), at), "Vorlix-Jo-Doe--.x-240305-1407.txt");
}

}  // namespace
}  // namespace vorlix::test

// A wallet text of which some account cannot be read (a date that does not
// parse): the rest is read, and saving writes the unread account back at its
// place instead of dropping it and every entry after it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "objects/wallet.h"
#include "support/vectors.h"
#include "wallet_fixture.h"

namespace vorlix::test {
namespace {

constexpr const char* kBrokenDate = "DATE_U: kein Datum";

class PartlyReadableWallet : public MainControllerTest {
 protected:
  void SetUp() override {
    MainControllerTest::SetUp();
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const std::string vector = readVectorText("wallet-anna-maria.txt");
    password =
        passwordFromUtf8(loadVector("wallet-anna-maria.json")["password"].get<std::string>());
    // The vector's server entry twice: the first with an account whose date
    // does not parse, the second unchanged under another address.
    const std::string good = "DATE_U: 2024-03-06T09:30:15.250500";
    const size_t serverStart = vector.find("  - URL: ");
    ASSERT_NE(vector.find(good), std::string::npos);
    std::string second = vector.substr(serverStart);
    second.replace(second.find("127.0.0.1:8443"), 14, "second.example");
    text = vector;
    text.replace(text.find(good), good.size(), kBrokenDate);
    text += second;
  }

  std::string text;
  PasswordUnits password;
};

TEST_F(PartlyReadableWallet, ReadsTheRestAndWritesTheUnreadAccountBackByteForByte) {
  auto wallet = Wallet::fromYaml(text);
  ASSERT_NE(wallet, nullptr);
  ASSERT_EQ(wallet->servers.size(), 2u) << "the entry after the damaged one is read too";
  EXPECT_TRUE(wallet->servers[0]->accounts.empty());
  EXPECT_EQ(wallet->servers[0]->unreadAccounts.size(), 1u);
  EXPECT_EQ(wallet->servers[1]->url, "https://second.example/vorlix");
  EXPECT_EQ(wallet->servers[1]->accounts.size(), 1u);
  EXPECT_TRUE(wallet->hasUnreadEntries());
  EXPECT_EQ(wallet->toYaml(), text);

  ASSERT_TRUE(wallet->decryptAccounts(password));
  ASSERT_TRUE(wallet->servers[1]->decryptAccountsUserId(password));
  EXPECT_EQ(wallet->toYaml(), text) << "unlocked";
}

TEST_F(PartlyReadableWallet, SavingKeepsTheUnreadAccountBeforeNewOnes) {
  auto wallet = Wallet::fromYaml(text);
  ASSERT_TRUE(wallet && wallet->decryptAccounts(password));
  auto added = makeVotingAccount("p-9", "g1/e9");
  ASSERT_TRUE(wallet->addAccount(*wallet->servers[0], added));
  ASSERT_TRUE(mc->onWalletDecrypted(wallet));

  const std::string stored = *mc->getYamlWallet(wallet->walledId());
  const size_t unread = stored.find(kBrokenDate);
  const size_t addedAt = stored.find("EVENT_ID: g1/e9");
  const size_t secondServer = stored.find("URL: https://second.example/vorlix");
  ASSERT_NE(unread, std::string::npos) << stored;
  ASSERT_NE(addedAt, std::string::npos);
  ASSERT_NE(secondServer, std::string::npos);
  EXPECT_LT(unread, addedAt);
  EXPECT_LT(addedAt, secondServer);

  auto again = Wallet::fromYaml(stored);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->servers.size(), 2u);
  EXPECT_EQ(again->servers[0]->unreadAccounts.size(), 1u);
  EXPECT_EQ(again->servers[0]->accounts.size(), 1u);
  EXPECT_EQ(again->servers[1]->accounts.size(), 1u);
}

}  // namespace
}  // namespace vorlix::test

// What deleting and locking a wallet leave behind: deleting takes the
// wallet's settings store and its messaging channel with it; the switch of
// a locked wallet cannot be changed.

#include <gtest/gtest.h>

#include <filesystem>

#include "wallet_fixture.h"

namespace vorlix::test {
namespace {

const PasswordUnits kPassword = u"geheim";

TEST_F(MainControllerTest, DeletingRemovesTheSettingsStoreAndClosesTheChannel) {
  auto kept = makeUnlockedWallet("Kept", kPassword);
  ASSERT_TRUE(mc->onWalletDecrypted(kept));
  const auto keptSettings = mc->userBox->box()->path();
  auto gone = makeUnlockedWallet("Gone", kPassword);
  ASSERT_TRUE(mc->onWalletDecrypted(gone));
  ASSERT_TRUE(mc->userBox->setValue(UserBoxEnum::userLastServer, Value("https://vote.example")));
  const auto settings = mc->userBox->box()->path();
  ASSERT_TRUE(std::filesystem::exists(settings));

  LogCapture log;
  ASSERT_TRUE(mc->deleteWallet());
  for (const char* suffix : {"", "-wal", "-shm"}) {
    EXPECT_FALSE(std::filesystem::exists(settings.string() + suffix)) << suffix;
  }
  EXPECT_EQ(mc->userBox, nullptr);
  EXPECT_TRUE(std::filesystem::exists(keptSettings)) << "another wallet's settings stay";
  EXPECT_TRUE(log.contains("closeWs")) << log.all();

  // Imported again later, the wallet starts with fresh settings.
  auto again = Wallet::fromYaml(gone->toYaml());
  ASSERT_TRUE(again && again->decryptAccounts(kPassword));
  ASSERT_TRUE(mc->onWalletDecrypted(again));
  EXPECT_EQ(mc->getLastServer(), nullptr);
  EXPECT_EQ(mc->userBox->getValue(UserBoxEnum::userLastServer, Value()), Value());
}

TEST_F(MainControllerTest, ModeratorSwitchOfALockedWalletStaysAsItWas) {
  auto wallet = makeUnlockedWallet("Anna", kPassword);
  ASSERT_TRUE(mc->onWalletDecrypted(wallet));
  mc->forgetKey();
  ASSERT_NE(mc->userBox, nullptr) << "the settings store of a locked wallet stays open";
  mc->setModeratorTools(true);
  EXPECT_FALSE(mc->moderatorTools());

  auto again = Wallet::fromYaml(*mc->getYamlWallet(wallet->walledId()));
  ASSERT_TRUE(again && again->decryptAccounts(kPassword));
  ASSERT_TRUE(mc->onWalletDecrypted(again));
  EXPECT_FALSE(mc->moderatorTools());
}

}  // namespace
}  // namespace vorlix::test

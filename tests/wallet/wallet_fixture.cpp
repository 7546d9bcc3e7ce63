/*
 * Builds the objects the wallet tests share: an unlocked wallet with new keys locked under a
 * password, a server entry carrying the vector's server public keys, and an event account with new
 * keys. MainControllerTest creates the controller and opens its stores for each test. TearDown
 * drops it and clears the registry so the next test starts anew.
 */
#include "wallet_fixture.h"

#include <cstdlib>

#include "support/vectors.h"

namespace vorlix::test {

std::shared_ptr<Wallet> makeUnlockedWallet(const std::string& name, const PasswordUnits& pwd) {
  auto wallet = std::make_shared<Wallet>();
  wallet->account = std::make_shared<Account>();
  wallet->account->mode = Mode::wallet;
  wallet->account->name = name;
  // EXPECT rather than ASSERT, so the wallet is returned even if key creation fails.
  EXPECT_TRUE(wallet->account->createNewKeys());
  EXPECT_TRUE(wallet->account->encryptKeys(pwd));
  // Setting the password bytes is what makes the wallet count as unlocked.
  wallet->pwdBytes = pwd;
  return wallet;
}

std::shared_ptr<VotingServer> makeServer(const std::string& url, const std::string& name) {
  auto server = std::make_shared<VotingServer>();
  server->url = url;
  server->name = name;
  server->community = "Verein";
  server->setPublicKeyConcat(
      loadVector("keys.json")["server"]["public_keys_concat"].get<std::string>());
  return server;
}

std::shared_ptr<Account> makeVotingAccount(std::optional<std::string> userId,
                                           std::optional<std::string> eventId) {
  auto account = std::make_shared<Account>();
  account->userId = std::move(userId);
  account->eventId = std::move(eventId);
  EXPECT_TRUE(account->createNewKeys());
  return account;
}

void MainControllerTest::SetUp() {
  mc = MainController::create();
  mc->initController();
  StoreResult opened = mc->initBoxen();
  ASSERT_TRUE(opened) << opened.error;
}

void MainControllerTest::TearDown() {
  // The controller is released before the registry is cleared.
  mc.reset();
  ControllerRegistry::clear();
}

}  // namespace vorlix::test

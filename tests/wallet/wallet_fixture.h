#pragma once
// Helpers for the wallet tests: fresh unlocked wallets and server entries.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utils/controller_registry.h"
#include "app/main_controller.h"
#include "objects/wallet.h"
#include "support/log_capture.h"
#include "support/main_loop.h"
#include "support/scoped_home.h"
#include "utils/log.h"

namespace vorlix::test {

// A new wallet as the create screen makes it: fresh keys, encrypted with the
// password, unlocked.
std::shared_ptr<Wallet> makeUnlockedWallet(const std::string& name, const PasswordUnits& pwd);
// A server entry with the combined key of the "server" identity in keys.json.
std::shared_ptr<VotingServer> makeServer(const std::string& url, const std::string& name);
// A voting account with fresh keys.
std::shared_ptr<Account> makeVotingAccount(std::optional<std::string> userId,
                                           std::optional<std::string> eventId);

// A fresh MainController in a private home, with its stores open.
class MainControllerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ScopedHome home;
  std::shared_ptr<MainController> mc;
};

}  // namespace vorlix::test

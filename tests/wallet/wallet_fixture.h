#pragma once
// Helpers for the wallet tests: a private home for every test, fresh
// unlocked wallets, and a log capture.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controller/controller_registry.h"
#include "controller/main_controller.h"
#include "objects/wallet.h"
#include "support/main_loop.h"
#include "utils/log.h"

namespace vorlix::test {

// Points HOME and XDG_DATA_HOME into a temporary folder for its lifetime, so
// that no test touches a real keychain.
class ScopedHome {
 public:
  ScopedHome();
  ~ScopedHome();
  [[nodiscard]] std::filesystem::path home() const { return _dir.path() / "home"; }
  [[nodiscard]] std::filesystem::path dataHome() const { return home() / ".local" / "share"; }

 private:
  TempDir _dir;
  std::optional<std::string> _oldHome;
  std::optional<std::string> _oldDataHome;
};

// Collects every log line while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  [[nodiscard]] const std::vector<std::string>& lines() const { return *_lines; }
  [[nodiscard]] bool contains(const std::string& text) const;

 private:
  std::shared_ptr<std::vector<std::string>> _lines;
};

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

// A process killed at any moment while it saves the wallet leaves the old or
// the new wallet readable, never a damaged one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <regex>
#include <thread>

#include "wallet_fixture.h"

namespace vorlix::test {
namespace {

const PasswordUnits kPassword = u"geheim";

// The version number kept in the wallet's name ("v<N>").
int versionOf(const Wallet& wallet) {
  static const std::regex pattern("v([0-9]+)");
  std::smatch match;
  const std::string& name = wallet.account->name;
  if (!std::regex_match(name, match, pattern)) return -1;
  return std::stoi(match[1]);
}

// How many accounts version N holds: the text grows and shrinks between
// versions, so that writes differ in size too.
size_t accountsOf(int version) { return 1 + static_cast<size_t>(version % 5); }

// The child: opens the stores and saves new versions until it is killed.
// It writes one byte to readyFd once it is saving.
[[noreturn]] void writeForever(const std::string& walletYaml, int firstVersion, int readyFd) {
  auto mc = MainController::create();
  mc->initController();
  if (!mc->initBoxen()) _exit(2);
  auto wallet = Wallet::fromYaml(walletYaml);
  if (!wallet || !wallet->decryptAccounts(kPassword)) _exit(3);
  if (!mc->onWalletDecrypted(wallet)) _exit(4);
  auto server = wallet->servers.front();
  const char ready = 'r';
  if (write(readyFd, &ready, 1) != 1) _exit(6);
  for (int version = firstVersion;; ++version) {
    wallet->account->name = "v" + std::to_string(version);
    server->accounts.resize(accountsOf(version), server->accounts.front());
    if (!mc->onWalletChanged()) _exit(5);
  }
}

TEST_F(MainControllerTest, KilledWhileSavingLeavesAReadableWallet) {
  auto wallet = makeUnlockedWallet("v0", kPassword);
  auto server = makeServer("https://vote.example", "Demo");
  wallet->servers.push_back(server);
  ASSERT_TRUE(wallet->addAccount(*server, makeVotingAccount("p-1", "e1")));
  ASSERT_TRUE(mc->onWalletDecrypted(wallet));
  const std::string walletId = wallet->walledId();
  std::string yaml = *mc->getYamlWallet(walletId);
  // No store connection may cross the fork.
  mc.reset();
  ControllerRegistry::clear();

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMs(1, 40);
  int lastVersion = 0;
  const int rounds = 12;
  for (int round = 0; round < rounds; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) writeForever(yaml, lastVersion + 1, ready[1]);
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1) << "the writer did not start";
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);

    auto reader = MainController::create();
    reader->initController();
    StoreResult opened = reader->initBoxen();
    ASSERT_TRUE(opened) << "round " << round << ": " << opened.error;
    auto listed = reader->walletsInBox();
    ASSERT_EQ(listed.size(), 1u) << "round " << round;
    const int version = versionOf(*listed[0]);
    EXPECT_GE(version, lastVersion) << "round " << round << ": a saved version went missing";
    auto stored = reader->getYamlWallet(walletId);
    ASSERT_TRUE(stored.has_value());
    auto readBack = Wallet::fromYaml(*stored);
    ASSERT_NE(readBack, nullptr);
    ASSERT_TRUE(readBack->decryptAccounts(kPassword)) << "round " << round;
    EXPECT_EQ(readBack->walledId(), walletId);
    ASSERT_EQ(readBack->servers.size(), 1u);
    EXPECT_EQ(readBack->servers[0]->accounts.size(), accountsOf(version)) << "round " << round;
    lastVersion = std::max(lastVersion, version);
    yaml = *stored;
    reader.reset();
    ControllerRegistry::clear();
  }
}

}  // namespace
}  // namespace vorlix::test

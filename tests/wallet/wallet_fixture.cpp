#include "wallet_fixture.h"

#include <cstdlib>

#include "support/vectors.h"

namespace vorlix::test {

namespace {

std::optional<std::string> readEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restoreEnv(const char* name, const std::optional<std::string>& value) {
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

ScopedHome::ScopedHome() : _oldHome(readEnv("HOME")), _oldDataHome(readEnv("XDG_DATA_HOME")) {
  std::filesystem::create_directories(dataHome());
  setenv("HOME", home().c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
}

ScopedHome::~ScopedHome() {
  restoreEnv("HOME", _oldHome);
  restoreEnv("XDG_DATA_HOME", _oldDataHome);
}

LogCapture::LogCapture() : _lines(std::make_shared<std::vector<std::string>>()) {
  auto lines = _lines;
  Log::setDebugEnabled(true);
  Log::setSink([lines](const std::string& line) { lines->push_back(line); });
}

LogCapture::~LogCapture() {
  Log::setSink(nullptr);
  Log::setDebugEnabled(false);
}

bool LogCapture::contains(const std::string& text) const {
  for (const auto& line : *_lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::shared_ptr<Wallet> makeUnlockedWallet(const std::string& name, const PasswordUnits& pwd) {
  auto wallet = std::make_shared<Wallet>();
  wallet->account = std::make_shared<Account>();
  wallet->account->mode = Mode::wallet;
  wallet->account->name = name;
  EXPECT_TRUE(wallet->account->createNewKeys());
  EXPECT_TRUE(wallet->account->encryptKeys(pwd));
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
  mc.reset();
  ControllerRegistry::clear();
}

}  // namespace vorlix::test

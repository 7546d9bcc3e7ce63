#include "flow_fixture.h"

#include <glib.h>

#include <cstdlib>

#include "support/vectors.h"
#include "ui/screen_routes.h"
#include "utils/date_time.h"
#include "utils/log.h"

namespace vorlix::test {

void FlowTest::SetUp() {
  _home = std::make_unique<ScopedHome>();
  home = _home->home();

  // The messaging channel that an unlocked wallet asks for and the update
  // check of the home screen find no service.
  _oldSettings = Settings::current();
  Settings::current().updateUrl = "https://127.0.0.1:1/";
  Settings::current().messagingHost = "127.0.0.1:1";
  Settings::current().messagingProbeHost = "127.0.0.1";

  mc = MainController::create();
  mc->initController();
  index = IndexController::create();
  window.showRoot(index);
  ASSERT_TRUE(index->initialized);
  ASSERT_NE(mc->walletsBox, nullptr);
}

void FlowTest::TearDown() {
  // Let finished screens resume their openers before the stores go.
  pump(0);
  setDateTimeNowForTesting({});
  ScreenRoutes::resetForTesting();
  // Work still on its way (the home screen's update check) must find no
  // window once this one is gone.
  for (const auto& screen : window.stack()) screen->detach();
  index.reset();
  mc.reset();
  ControllerRegistry::clear();
  Settings::current() = _oldSettings;
  _home.reset();
}

std::shared_ptr<Wallet> FlowTest::makeUnlockedWallet(const std::string& name,
                                                     const std::string& password) {
  auto wallet = std::make_shared<Wallet>();
  wallet->account = std::make_shared<Account>();
  wallet->account->mode = Mode::wallet;
  wallet->account->name = name;
  const PasswordUnits pwd = passwordFromUtf8(password);
  EXPECT_TRUE(wallet->account->createNewKeys());
  EXPECT_TRUE(wallet->account->encryptKeys(pwd));
  wallet->pwdBytes = pwd;
  return wallet;
}

std::shared_ptr<VotingServer> FlowTest::makeServer(const std::string& url,
                                                   const std::string& name) {
  auto server = std::make_shared<VotingServer>();
  server->url = url;
  server->name = name;
  server->setPublicKeyConcat(
      loadVector("keys.json")["server"]["public_keys_concat"].get<std::string>());
  return server;
}

void FlowTest::openWallet(const std::shared_ptr<Wallet>& wallet) {
  ASSERT_TRUE(mc->onWalletDecrypted(wallet));
}

std::vector<IndexCardKind> FlowTest::cardKinds() {
  std::vector<IndexCardKind> kinds;
  for (const auto& card : index->cards()) kinds.push_back(card.kind);
  return kinds;
}

void FlowTest::pump(int milliseconds) {
  const gint64 until = g_get_monotonic_time() + gint64{milliseconds} * 1000;
  do {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (g_get_monotonic_time() < until) g_usleep(1000);
  } while (g_get_monotonic_time() < until);
}

void LocalServerFlowTest::SetUp() {
  FlowTest::SetUp();
  DevServer::Options options;
  options.demo = _demo;
  local = std::make_unique<DevServer>(options);
  Settings::current().updateUrl = "https://127.0.0.1:1/";
  Settings::current().messagingHost = "127.0.0.1:1";
}

void LocalServerFlowTest::TearDown() {
  // Let finished exchanges resume before the server goes.
  pump(0);
  local.reset();
  FlowTest::TearDown();
}

}  // namespace vorlix::test

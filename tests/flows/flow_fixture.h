#pragma once
// The home screen in a private home: HOME and XDG_DATA_HOME point into a
// temporary folder, MainController and IndexController are fresh, and a
// scripted window shows the home screen.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_controller.h"
#include "utils/settings.h"
#include "support/devserver_fixture.h"
#include "support/log_capture.h"
#include "support/main_loop.h"
#include "support/scoped_home.h"
#include "support/scripted_window.h"
#include "ui/home/index_controller.h"

namespace vorlix::test {

class FlowTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A new wallet with fresh keys, protected with the password, unlocked.
  static std::shared_ptr<Wallet> makeUnlockedWallet(const std::string& name,
                                                    const std::string& password);
  // A server entry with a fixed combined public key.
  static std::shared_ptr<VotingServer> makeServer(const std::string& url, const std::string& name);
  // Makes the wallet current and stored, as unlocking does.
  void openWallet(const std::shared_ptr<Wallet>& wallet);
  // The kinds of the home screen's cards.
  std::vector<IndexCardKind> cardKinds();
  // Runs the main loop for a while (timers of the flows).
  static void pump(int milliseconds);

  Settings _oldSettings;
  std::unique_ptr<ScopedHome> _home;
  std::filesystem::path home;
  ScriptedWindow window;
  std::shared_ptr<MainController> mc;
  std::shared_ptr<IndexController> index;
};

// The same against a local server of its own (demo data when asked); the
// update check and the messaging channel find no service.
class LocalServerFlowTest : public FlowTest {
 public:
  explicit LocalServerFlowTest(bool demo = false) : _demo(demo) {}
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<DevServer> local;

 private:
  bool _demo;
};

}  // namespace vorlix::test

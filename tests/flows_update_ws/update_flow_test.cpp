/*
 * Tests the update check in CheckForUpdate and AppUpdateController against two kinds of server.
 * The first two tests start a development server told which revision to publish; UpdateIndexTest
 * instead runs a TLS test server whose handler answers each request with the current case's status
 * and body. Settings::updateUrl and caFile are pointed at that server, and the fixture restores
 * the saved settings afterwards. Each case checks both whether a newer revision is reported and
 * what the update screen shows.
 */
#include <gtest/gtest.h>

#include <string>

#include "async/run_sync.h"
#include "app/check_for_update.h"
#include "utils/controller_registry.h"
#include "utils/settings.h"
#include "support/devserver_fixture.h"
#include "support/tls_test_server.h"
#include "ui/app_update/app_update_controller.h"
#include "ui/home/index_controller.h"

namespace vorlix {
namespace {

using test::DevServer;
using test::TestRequest;
using test::TestResponse;
using test::TlsTestServer;

// The revision reaches the server as a command line argument.
DevServer::Options publishing(const std::string& revision) {
  DevServer::Options options;
  options.extraArgs = {"--app-revision=" + revision};
  return options;
}

TEST(UpdateFlow, ANewerPublishedRevisionIsOfferedWithItsDownloadAddress) {
  DevServer server(publishing("99.0.0"));
  // 99.0.0 is newer than the installed VORLIX_VERSION, so the check reports an update.
  EXPECT_TRUE(runSync(CheckForUpdate::check()));
  // The home screen asks the same service.
  EXPECT_TRUE(runSync(IndexController::create()->checkForUpdate()));
  // Clears the controllers registered so far, so the update controller below starts on its own.
  ControllerRegistry::clear();

  auto controller = AppUpdateController::create();
  runSync(controller->getAppRev());
  EXPECT_EQ(controller->availableRevision(), "99.0.0");
  std::string base = server.updateUrl();
  // The base ends in '/', and the download path is appended with its own leading '/', so one is
  // removed to avoid a doubled slash.
  ASSERT_EQ(base.back(), '/');
  base.pop_back();
  EXPECT_EQ(controller->appUrl(), base + "/downloads/linux/vorlix-client-99.0.0.deb");
}

TEST(UpdateFlow, TheInstalledRevisionItselfIsNotNewer) {
  // The same revision as installed is parsed and returned, yet check reports nothing newer.
  DevServer server(publishing(VORLIX_VERSION));
  auto update = runSync(CheckForUpdate::requestUpdateData());
  ASSERT_TRUE(update);
  EXPECT_EQ(update->appRevision, VORLIX_VERSION);
  EXPECT_FALSE(runSync(CheckForUpdate::check()));
}

class UpdateIndexTest : public ::testing::Test {
 protected:
  void SetUp() override { _saved = Settings::current(); }
  void TearDown() override { Settings::current() = _saved; }
  Settings _saved;
};

TEST_F(UpdateIndexTest, EveryFailureMeansNoNewerRevision) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool newer;
    const char* shown;  // "Available App Rev" afterwards
  };
  // Only a 200 answer that is a mapping with a quoted App-Revision counts; an unquoted number, a
  // list where text is expected, broken YAML, a list document, 404 and 203 all show "Unknown",
  // while "equal" shows the revision but is not newer.
  const Case cases[] = {
      {"newer", 200, "App-Revision: \"99.1.0\"\nApp-Dir: /d/\nApp-Filename: f.deb\n", true,
       "99.1.0"},
      {"equal", 200, std::string("App-Revision: \"") + VORLIX_VERSION + "\"\n", false,
       VORLIX_VERSION},
      {"no revision", 200, "App-Dir: /d/\nApp-Filename: f.deb\n", false, "Unknown"},
      {"number", 200, "App-Revision: 99\n", false, "Unknown"},
      {"list", 200, "App-Revision: \"99.0.0\"\nApp-Filename: [a, b]\n", false, "Unknown"},
      {"not yaml", 200, "App-Revision: \"99.0.0\n  : [\n", false, "Unknown"},
      {"not a mapping", 200, "- 99.0.0\n", false, "Unknown"},
      {"refused", 404, "App-Revision: \"99.0.0\"\n", false, "Unknown"},
      {"other success", 203, "App-Revision: \"99.0.0\"\n", false, "Unknown"},
  };
  // The handler reads the case through this pointer, so setting it before each check selects that
  // case's answer.
  const Case* current = nullptr;
  TlsTestServer server([&current](const TestRequest&) {
    TestResponse response;
    response.status = current->status;
    response.body = current->body;
    return response;
  });
  Settings::current().updateUrl = server.url("/");
  // The client is given the test server's CA file so its certificate is accepted.
  Settings::current().caFile = server.caFile();

  for (const Case& c : cases) {
    current = &c;
    EXPECT_EQ(runSync(CheckForUpdate::check()), c.newer) << c.name;
    auto controller = AppUpdateController::create();
    runSync(controller->getAppRev());
    EXPECT_EQ(controller->availableRevision(), c.shown) << c.name;
  }
  // The update index is fetched with GET from revision/index.yaml.php under the base URL.
  ASSERT_FALSE(server.requests().empty());
  EXPECT_EQ(server.requests().front().method, "GET");
  EXPECT_EQ(server.requests().front().path, "/revision/index.yaml.php");
}

TEST_F(UpdateIndexTest, AnUnreachableServiceMeansNoNewerRevision) {
  // No service listens on an unused loopback port, so the request fails; check gives false and
  // requestUpdateData gives no data.
  Settings::current().updateUrl =
      "https://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/";
  EXPECT_FALSE(runSync(CheckForUpdate::check()));
  EXPECT_FALSE(runSync(CheckForUpdate::requestUpdateData()));
}

}  // namespace
}  // namespace vorlix

// The web-view window plug-in with WebKit, under a virtual display.

#include "embed/web_view_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/tls_test_server.h"
#include "web_view_window/web_view_window_plugin.h"

namespace vorlix {
namespace {

// Takes the flag by reference because the callbacks set it while events run; non-blocking
// iterations go on until the flag is set or the time is up, and the flag's final value is
// returned.
bool pumpUntil(const bool& done, int seconds) {
  const gint64 end = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
  while (!done && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
  return done;
}

TEST(WebViewWindowPluginTest, OpensLoadsReportsItsClosingAndClearsItsData) {
  web_view_window_register_with_registrar(
      PluginRegistry::instance().registrarFor("web_view_window"));
  // The monotonic time in the folder name keeps each run's web data apart from the data of earlier
  // runs.
  const auto dataDir = std::filesystem::temp_directory_path() /
                       ("vorlix-web-view-" + std::to_string(g_get_monotonic_time()));
  // A data: URL gives a page to load with no network or server.
  const std::string page = "data:text/html,<title>Anmeldung</title><p>Hallo</p>";
  std::string error;
  auto window = WebViewWindow::open(page, {"Registrierung", 640, 480, dataDir.string()}, &error);
  ASSERT_TRUE(window) << error;

  std::vector<std::string> urls;
  bool loaded = false, closed = false, cleared = false;
  window->onUrlChanged = [&](const std::string& url) { urls.push_back(url); };
  // Only the finish of the page itself counts as loaded, not any other URL.
  window->onLoadFinished = [&](const std::string& url) { loaded = url == page; };
  window->onClosed = [&] { closed = true; };
  ASSERT_TRUE(pumpUntil(loaded, 60));
  // Exactly one URL change is expected, the page itself, with no redirect in between.
  EXPECT_EQ(urls, std::vector<std::string>{page});

  window->close();
  ASSERT_TRUE(pumpUntil(closed, 10));
  EXPECT_FALSE(window->isOpen());

  // clearData answers whether clearing could start; the callback signals when it has finished.
  ASSERT_TRUE(WebViewWindow::clearData(dataDir.string(), [&] { cleared = true; }));
  EXPECT_TRUE(pumpUntil(cleared, 30));
  PluginRegistry::instance().reset();
  std::filesystem::remove_all(dataDir);
}

// A page over HTTPS shows only when its certificate verifies; the extra CA
// file vouches for the hosts it signed. A refused certificate is reported and
// no request reaches the server.
TEST(WebViewWindowPluginTest, LoadsOnlyPagesWhoseCertificateVerifies) {
  web_view_window_register_with_registrar(
      PluginRegistry::instance().registrarFor("web_view_window"));
  test::TlsTestServer server([](const test::TestRequest&) {
    test::TestResponse response;
    response.contentType = "text/html; charset=utf-8";
    response.body = "<title>Anmeldung</title><p>Hallo</p>";
    return response;
  });
  test::TestCertificateAuthority otherAuthority("Fremde CA");
  struct Case {
    const char* name;
    std::string caFile;
    bool shown;
  };
  const Case cases[] = {
      {"extra CA of the server", server.caFile(), true},
      {"no extra CA", "", false},
      {"extra CA of someone else", otherAuthority.caFile(), false},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A data folder per case: an allowed certificate stays with its folder.
    const auto dataDir =
        std::filesystem::temp_directory_path() /
        ("vorlix-web-tls-" + std::to_string(g_get_monotonic_time()) + "-" + std::to_string(run++));
    // Requests made in earlier cases are not counted, so each case only sees its own requests.
    const size_t requestsBefore = server.requests().size();
    WebViewWindow::Options options{"Registrierung", 640, 480, dataDir.string(), c.caFile};
    std::string error;
    auto window = WebViewWindow::open(server.url("/login"), options, &error);
    ASSERT_TRUE(window) << error;
    bool failed = false, shown = false;
    std::string reason;
    window->onLoadFailed = [&](const std::string&, const std::string& why) {
      failed = true;
      reason = why;
    };
    window->onLoadFinished = [&](const std::string&) {
      // A page counts as shown only if this case's request reached the server.
      shown = server.requests().size() > requestsBefore;
    };
    // The wait is on the flag this case expects; the other flag must still be false afterwards.
    const bool& settled = c.shown ? shown : failed;
    EXPECT_TRUE(pumpUntil(settled, 60));
    EXPECT_EQ(failed, !c.shown) << reason;
    EXPECT_EQ(server.requests().size() > requestsBefore, c.shown);
    if (!c.shown) {
      // A refused certificate reports a reason that contains "Zertifikat".
      EXPECT_NE(reason.find("Zertifikat"), std::string::npos) << reason;
    }
    bool closed = false;
    window->onClosed = [&] { closed = true; };
    window->close();
    // Whether the close finished is not checked; the wait only gives the window time to go before
    // its data folder is removed.
    pumpUntil(closed, 10);
    std::filesystem::remove_all(dataDir);
  }
  PluginRegistry::instance().reset();
}

}  // namespace
}  // namespace vorlix

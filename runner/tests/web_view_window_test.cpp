// The web-view window plug-in with WebKit, under a virtual display.

#include "embed/web_view_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "web_view_window/web_view_window_plugin.h"

namespace vorlix {
namespace {

bool pumpUntil(const bool& done, int seconds) {
  const gint64 end = g_get_monotonic_time() + seconds * G_USEC_PER_SEC;
  while (!done && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
  return done;
}

TEST(WebViewWindowPluginTest, OpensLoadsReportsItsClosingAndClearsItsData) {
  web_view_window_register_with_registrar(
      PluginRegistry::instance().registrarFor("web_view_window"));
  const auto dataDir = std::filesystem::temp_directory_path() /
                       ("vorlix-web-view-" + std::to_string(g_get_monotonic_time()));
  const std::string page = "data:text/html,<title>Anmeldung</title><p>Hallo</p>";
  std::string error;
  auto window = WebViewWindow::open(page, {"Registrierung", 640, 480, dataDir.string()}, &error);
  ASSERT_TRUE(window) << error;

  std::vector<std::string> urls;
  bool loaded = false, closed = false, cleared = false;
  window->onUrlChanged = [&](const std::string& url) { urls.push_back(url); };
  window->onLoadFinished = [&](const std::string& url) { loaded = url == page; };
  window->onClosed = [&] { closed = true; };
  ASSERT_TRUE(pumpUntil(loaded, 60));
  EXPECT_EQ(urls, std::vector<std::string>{page});

  window->close();
  ASSERT_TRUE(pumpUntil(closed, 10));
  EXPECT_FALSE(window->isOpen());

  ASSERT_TRUE(WebViewWindow::clearData(dataDir.string(), [&] { cleared = true; }));
  EXPECT_TRUE(pumpUntil(cleared, 30));
  PluginRegistry::instance().reset();
  std::filesystem::remove_all(dataDir);
}

}  // namespace
}  // namespace vorlix

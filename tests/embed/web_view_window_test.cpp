/*
 * Drives WebViewWindow through the plugin registry by putting a fake handler on the
 * "web_view_window" channel. open sends a dictionary with url, title, dataDir, width and height
 * and gets a window id back. Later calls carry that id, and events on the channel are routed by id
 * to the matching window's callbacks. clearData completion is matched by folder path, and TearDown
 * resets the registry after each test.
 */
#include "embed/web_view_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlix {
namespace {

// Stands in for the WebKit plug-in: records the calls and hands out ids.
struct FakeWebView {
  std::vector<std::string> calls;
  // Pre-incremented on each open, so the first window gets 42 and the second 43.
  uint32_t nextId = 41;
  bool failOpen = false;
};

// For "open" it records url, title, size and dataDir in one line, or fails with "no display" when
// failOpen is set. Every other method is recorded with its printed arguments and answers null.
GVariant* fakeHandler(VorlixPluginRegistrar*, const gchar* method, GVariant* args, GError** error,
                      gpointer data) {
  auto* fake = static_cast<FakeWebView*>(data);
  std::string call = method;
  if (g_strcmp0(method, "open") == 0) {
    if (fake->failOpen) {
      g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_FAILED, "no display");
      return nullptr;
    }
    const gchar *url = nullptr, *title = nullptr, *dataDir = nullptr;
    gint32 width = 0, height = 0;
    g_variant_lookup(args, "url", "&s", &url);
    g_variant_lookup(args, "title", "&s", &title);
    g_variant_lookup(args, "dataDir", "&s", &dataDir);
    g_variant_lookup(args, "width", "i", &width);
    g_variant_lookup(args, "height", "i", &height);
    fake->calls.push_back(call + " " + url + " " + title + " " + std::to_string(width) + "x" +
                          std::to_string(height) + " " + dataDir);
    return g_variant_new("(u)", ++fake->nextId);
  }
  // Printing without type annotations gives forms such as "(42,)" for a one-element tuple.
  gchar* printed = args ? g_variant_print(args, FALSE) : g_strdup("()");
  fake->calls.push_back(call + " " + printed);
  g_free(printed);
  return nullptr;
}

class WebViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registrar = PluginRegistry::instance().registrarFor("web_view_window");
    vorlix_plugin_registrar_set_method_handler(registrar, fakeHandler, &fake, nullptr);
  }
  void TearDown() override { PluginRegistry::instance().reset(); }
  void send(const char* event, GVariant* args) {
    vorlix_plugin_registrar_send_event(registrar, event, args);
  }

  FakeWebView fake;
  VorlixPluginRegistrar* registrar = nullptr;
};

TEST_F(WebViewWindowTest, ReportsOnlyItsOwnWindowsEventsAndClosesOnce) {
  auto window = WebViewWindow::open("https://login.example/a", {"Registrierung", 1024, 1024, "/d"});
  auto other = WebViewWindow::open("https://other.example/", {"Andere", 800, 600, ""});
  ASSERT_TRUE(window && other);
  std::vector<std::string> seen;
  window->onUrlChanged = [&](const std::string& url) { seen.push_back("url " + url); };
  window->onLoadFinished = [&](const std::string& url) { seen.push_back("loaded " + url); };
  window->onClosed = [&] { seen.push_back("closed"); };
  other->onClosed = [&] { seen.push_back("other closed"); };

  // The event for id 43 belongs to the other window and must not reach this window's callbacks.
  send("urlChanged", g_variant_new("(us)", 42u, "https://login.example/b"));
  send("urlChanged", g_variant_new("(us)", 43u, "https://other.example/x"));
  send("loadFinished", g_variant_new("(us)", 42u, "https://login.example/b"));
  window->load("https://login.example/c");
  // Across the explicit close and the two "closed" events, onClosed fires only once.
  window->close();
  send("closed", g_variant_new("(u)", 42u));
  send("closed", g_variant_new("(u)", 42u));
  EXPECT_FALSE(window->isOpen());
  EXPECT_TRUE(other->isOpen());
  // After close, load sends nothing, and destroying the closed window sends no second close. The
  // other window, still open, is closed on destruction without its onClosed callback.
  window->load("https://login.example/too-late");
  window.reset();  // already closed: no second close
  other.reset();   // still open: closed on the way out, without callback

  EXPECT_EQ(seen, (std::vector<std::string>{"url https://login.example/b",
                                            "loaded https://login.example/b", "closed"}));
  EXPECT_EQ(fake.calls, (std::vector<std::string>{
                            "open https://login.example/a Registrierung 1024x1024 /d",
                            "open https://other.example/ Andere 800x600 ",
                            "load (42, 'https://login.example/c')",
                            "close (42,)",
                            "close (43,)",
                        }));
}

TEST_F(WebViewWindowTest, OpeningFailsWithThePluginsError) {
  fake.failOpen = true;
  std::string error;
  // On failure open returns nullptr and passes the handler's error text to the caller.
  EXPECT_EQ(WebViewWindow::open("https://x.example/", {}, &error), nullptr);
  EXPECT_EQ(error, "no display");

  // Without any handler on the channel, open fails with an error that mentions "no plug-in".
  PluginRegistry::instance().reset();
  EXPECT_EQ(WebViewWindow::open("https://x.example/", {}, &error), nullptr);
  EXPECT_NE(error.find("no plug-in"), std::string::npos);
}

TEST_F(WebViewWindowTest, ClearDataCompletesWhenItsFolderWasCleared) {
  int done = 0;
  // Completion waits for a "dataCleared" event with the same folder, ignores other folders, and
  // runs only once even when the event repeats.
  ASSERT_TRUE(WebViewWindow::clearData("/data/login", [&] { ++done; }));
  EXPECT_EQ(fake.calls, std::vector<std::string>{"clearData ('/data/login',)"});
  send("dataCleared", g_variant_new("(s)", "/data/other"));
  EXPECT_EQ(done, 0);
  send("dataCleared", g_variant_new("(s)", "/data/login"));
  send("dataCleared", g_variant_new("(s)", "/data/login"));
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace vorlix

// The native plug-ins through the application's registry, without a display.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "dynamic_color/dynamic_color_plugin.h"
#include "embed/plugin_registry.h"
#include "url_launcher/url_launcher_plugin.h"
#include "web_view_window/web_view_window_plugin.h"

namespace vorlix {
namespace {

// Each test registers its plug-ins itself through registrar(name); TearDown resets the shared
// registry, so no handler or listener carries over into the next test.
class PluginsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Desktop settings in memory: the test changes them.
    setenv("GSETTINGS_BACKEND", "memory", 1);
  }
  void TearDown() override { PluginRegistry::instance().reset(); }
  VorlixPluginRegistrar* registrar(const char* name) {
    return PluginRegistry::instance().registrarFor(name);
  }
};

// Expects a successful "(b)" answer; a failed call is recorded as a test failure and read as
// false.
bool boolResult(const PluginResult& result) {
  EXPECT_TRUE(result.ok) << result.error;
  if (!result.ok || !result.value) return false;
  gboolean value = FALSE;
  g_variant_get(result.value.get(), "(b)", &value);
  return value;
}

std::string textResult(const PluginResult& result) {
  EXPECT_TRUE(result.ok) << result.error;
  if (!result.ok || !result.value) return {};
  const gchar* text = nullptr;
  // "&s" borrows the text from result.value, which is still alive here; the return copies it into
  // the std::string.
  g_variant_get(result.value.get(), "(&s)", &text);
  return text;
}

// Scans this process's mapped files for the WebKit library, which shows whether the WebKit half
// has been loaded yet.
bool webKitLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("libwebkit2gtk") != std::string::npos) return true;
  }
  return false;
}

TEST_F(PluginsTest, UrlLauncherAnswersFalseWhenNothingCanOpenTheAddress) {
  url_launcher_register_with_registrar(registrar("url_launcher"));
  // A scheme with no registered handler, so canLaunch finds none and launch cannot open it.
  const char* nowhere = "vorlix-test-no-handler://example/";
  EXPECT_FALSE(boolResult(invokePlugin("url_launcher", "canLaunch", g_variant_new("(s)", nowhere))));
  EXPECT_FALSE(boolResult(invokePlugin("url_launcher", "launch", g_variant_new("(s)", nowhere))));

  // "(i)" instead of "(s)", no arguments at all, and an unknown method each fail before anything
  // is launched.
  PluginResult wrongArgs = invokePlugin("url_launcher", "launch", g_variant_new("(i)", 3));
  EXPECT_EQ(wrongArgs.errorCode, VORLIX_PLUGIN_ERROR_BAD_ARGUMENTS);
  EXPECT_EQ(invokePlugin("url_launcher", "launch").errorCode, VORLIX_PLUGIN_ERROR_BAD_ARGUMENTS);
  EXPECT_EQ(invokePlugin("url_launcher", "fly").errorCode, VORLIX_PLUGIN_ERROR_NOT_IMPLEMENTED);
}

TEST_F(PluginsTest, DynamicColorFollowsTheDesktopColourScheme) {
  // The memory backend set in SetUpTestSuite keeps this write away from the user's real settings.
  GSettings* desktop = g_settings_new("org.gnome.desktop.interface");
  g_settings_set_string(desktop, "color-scheme", "prefer-dark");
  // Registered after the setting is written; the first getColorScheme starts the watch and reads
  // "dark".
  dynamic_color_register_with_registrar(registrar("dynamic_color"));
  EXPECT_EQ(textResult(invokePlugin("dynamic_color", "getColorScheme")), "dark");

  // Listening starts after the first call, so only changes made from here on are collected.
  std::vector<std::string> events;
  PluginListener listener = PluginRegistry::instance().listen(
      "dynamic_color", [&](const std::string& event, GVariant* args) {
        const gchar* scheme = "";
        if (args) g_variant_get(args, "(&s)", &scheme);
        events.push_back(event + " " + scheme);
      });
  g_settings_set_string(desktop, "color-scheme", "prefer-light");
  g_settings_set_string(desktop, "color-scheme", "default");  // still light: no second event
  // Runs pending main-context sources, at most 50, so change notifications the backend delivers
  // through the main loop arrive before events is checked; the loop ends early once nothing is
  // pending.
  for (int i = 0; i < 50 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  EXPECT_EQ(events, std::vector<std::string>{"colorSchemeChanged light"});
  EXPECT_EQ(textResult(invokePlugin("dynamic_color", "getColorScheme")), "light");
  g_object_unref(desktop);
}

TEST_F(PluginsTest, WebViewWindowLoadsWebKitOnlyWhenFirstCalled) {
  web_view_window_register_with_registrar(registrar("web_view_window"));
  // Registration alone must not load WebKit.
  EXPECT_FALSE(webKitLoaded());

  // Even an unknown method loads the WebKit half, since the call is handed to it to answer.
  PluginResult unknown = invokePlugin("web_view_window", "fly");
  EXPECT_EQ(unknown.errorCode, VORLIX_PLUGIN_ERROR_NOT_IMPLEMENTED) << unknown.error;
  EXPECT_TRUE(webKitLoaded());

  // Checked before any window is made.
  EXPECT_EQ(invokePlugin("web_view_window", "open", g_variant_new("(s)", "https://x/")).errorCode,
            VORLIX_PLUGIN_ERROR_BAD_ARGUMENTS);
  // A valid dictionary with a title but no "url" key.
  GVariantBuilder noUrl;
  g_variant_builder_init(&noUrl, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&noUrl, "{sv}", "title", g_variant_new_string("t"));
  EXPECT_EQ(invokePlugin("web_view_window", "open", g_variant_builder_end(&noUrl)).errorCode,
            VORLIX_PLUGIN_ERROR_BAD_ARGUMENTS);
  // Window 99 was never opened, so the lookup fails with FAILED rather than BAD_ARGUMENTS.
  EXPECT_EQ(invokePlugin("web_view_window", "load", g_variant_new("(us)", 99u, "https://x/"))
                .errorCode,
            VORLIX_PLUGIN_ERROR_FAILED);
  // Closing a window that is gone is no error.
  EXPECT_TRUE(invokePlugin("web_view_window", "close", g_variant_new("(u)", 99u)).ok);
}

}  // namespace
}  // namespace vorlix

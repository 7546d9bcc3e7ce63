/*
 * Exercises a process-wide registry of named channels through its C-style registrar API. Each
 * channel holds one method handler with user data and an optional destroy notify. invokePlugin
 * calls a channel by name and returns a PluginResult carrying ok, a value or an error code and
 * text. Events sent through a registrar reach only the listeners subscribed to that channel's
 * name. Because the registry is a singleton, TearDown resets it after each test.
 */
#include "embed/plugin_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlix {
namespace {

class PluginRegistryTest : public ::testing::Test {
 protected:
  void TearDown() override { PluginRegistry::instance().reset(); }
  PluginRegistry& registry = PluginRegistry::instance();
};

// Shared between the handler and the destroy notify through the same user-data pointer.
struct Recorded {
  std::vector<std::string> calls;
  int destroyed = 0;
};

// Records every call first. "echo" returns its string in a new tuple, "nothing" returns null
// without an error, and any other method fails with NOT_IMPLEMENTED and the text "no <method>".
GVariant* echoHandler(VorlixPluginRegistrar*, const gchar* method, GVariant* args, GError** error,
                      gpointer data) {
  auto* recorded = static_cast<Recorded*>(data);
  recorded->calls.emplace_back(method);
  if (g_strcmp0(method, "echo") == 0) {
    const gchar* text = nullptr;
    // "&s" borrows the string from args; g_variant_new then copies it into the answer.
    g_variant_get(args, "(&s)", &text);
    return g_variant_new("(s)", text);
  }
  if (g_strcmp0(method, "nothing") == 0) return nullptr;
  g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_NOT_IMPLEMENTED, "no %s", method);
  return nullptr;
}

void countDestroy(gpointer data) { ++static_cast<Recorded*>(data)->destroyed; }

TEST_F(PluginRegistryTest, CallsReachTheChannelsHandlerAndAnswer) {
  Recorded recorded;
  vorlix_plugin_registrar_set_method_handler(registry.registrarFor("demo"), echoHandler, &recorded,
                                             nullptr);

  PluginResult echoed = invokePlugin("demo", "echo", g_variant_new("(s)", "hallo"));
  ASSERT_TRUE(echoed.ok) << echoed.error;
  const gchar* text = nullptr;
  g_variant_get(echoed.value.get(), "(&s)", &text);
  EXPECT_STREQ(text, "hallo");

  PluginResult empty = invokePlugin("demo", "nothing");
  // A null answer without an error counts as success with an empty value.
  EXPECT_TRUE(empty.ok);
  EXPECT_FALSE(empty.value);

  PluginResult unknown = invokePlugin("demo", "fly");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.errorCode, VORLIX_PLUGIN_ERROR_NOT_IMPLEMENTED);
  EXPECT_EQ(unknown.error, "no fly");

  // A channel with no handler fails with NO_CHANNEL without reaching any handler, which is why
  // only three calls are recorded.
  PluginResult absent = invokePlugin("other", "echo", g_variant_new("(s)", "x"));
  EXPECT_FALSE(absent.ok);
  EXPECT_EQ(absent.errorCode, VORLIX_PLUGIN_ERROR_NO_CHANNEL);

  EXPECT_EQ(recorded.calls, (std::vector<std::string>{"echo", "nothing", "fly"}));
  EXPECT_STREQ(vorlix_plugin_registrar_get_name(registry.registrarFor("demo")), "demo");
  EXPECT_EQ(registry.registrarFor("demo"), registry.registrarFor("demo"));
}

TEST_F(PluginRegistryTest, ReplacedAndDroppedHandlersAreReleased) {
  Recorded first, second;
  VorlixPluginRegistrar* registrar = registry.registrarFor("demo");
  vorlix_plugin_registrar_set_method_handler(registrar, echoHandler, &first, countDestroy);
  // Installing a second handler calls the first one's destroy notify at once, and only the new
  // handler receives calls.
  vorlix_plugin_registrar_set_method_handler(registrar, echoHandler, &second, countDestroy);
  EXPECT_EQ(first.destroyed, 1);
  EXPECT_EQ(second.destroyed, 0);

  EXPECT_TRUE(invokePlugin("demo", "nothing").ok);
  EXPECT_TRUE(first.calls.empty());
  EXPECT_EQ(second.calls.size(), 1u);

  // reset calls the current handler's destroy notify and removes it, so the channel no longer
  // answers.
  registry.reset();
  EXPECT_EQ(second.destroyed, 1);
  EXPECT_FALSE(invokePlugin("demo", "nothing").ok);
}

TEST_F(PluginRegistryTest, EventsReachListenersOfTheirChannelWhileTheyListen) {
  VorlixPluginRegistrar* demo = registry.registrarFor("demo");
  std::vector<std::string> heard;
  PluginListener a = registry.listen("demo", [&](const std::string& event, GVariant* args) {
    heard.push_back("a:" + event +
                    (args ? ":" + std::string(g_variant_get_type_string(args)) : ""));
  });
  PluginListener other = registry.listen(
      "other", [&](const std::string& event, GVariant*) { heard.push_back("other:" + event); });
  // A listener that stops listening at its first event; the others still hear it.
  PluginListener once;
  // The listener resets its own token during delivery; "a" still hears the same event, and "once"
  // hears nothing afterwards.
  once = registry.listen("demo", [&](const std::string& event, GVariant*) {
    heard.push_back("once:" + event);
    once.reset();
  });

  vorlix_plugin_registrar_send_event(demo, "opened", g_variant_new("(u)", 7u));
  vorlix_plugin_registrar_send_event(demo, "closed", nullptr);
  a.reset();
  vorlix_plugin_registrar_send_event(demo, "late", nullptr);

  // Delivery follows registration order. The argument type is appended only when args is not null,
  // and "late" comes after "a" was reset, so nobody hears it.
  EXPECT_EQ(heard, (std::vector<std::string>{"a:opened:(u)", "once:opened", "a:closed"}));
}

}  // namespace
}  // namespace vorlix

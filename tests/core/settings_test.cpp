/*
 * Checks how settings are read from the environment and the command line. A flag's value may be
 * joined with "=" or given as the next argument, the last occurrence wins, and unknown arguments
 * are skipped. A flag without its value adds a problem and keeps the earlier value. A scoped
 * helper sets or removes environment variables for one test and restores them afterwards.
 */
#include "utils/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/log_capture.h"

namespace vorlix {
namespace {

// Sets an environment variable for the scope, restoring the old state.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : _name(name) {
    // The old value is copied into a string before setenv runs, since the pointer getenv returns
    // need not stay valid once the variable changes.
    if (const char* old = std::getenv(name)) _old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores the variable as it was: it is set back when it had a value, and removed when it had
  // none.
  ~ScopedEnv() {
    if (_old) {
      setenv(_name, _old->c_str(), 1);
    } else {
      unsetenv(_name);
    }
  }

 private:
  const char* _name;
  std::optional<std::string> _old;
};

TEST(Settings, FlagsTakeTheirValueJoinedOrAsTheNextArgument) {
  // The CA file comes from the environment unless an argument overrides it. The update and log
  // variables are removed, so the built-in update URL and a quiet log apply.
  ScopedEnv caFromEnv("VORLIX_CA_FILE", "/env/ca.pem");
  ScopedEnv updateFromEnv("VORLIX_UPDATE_URL", nullptr);
  ScopedEnv log("VORLIX_LOG", nullptr);
  struct Case {
    std::vector<std::string> args;
    std::string caFile;
    std::string updateUrl;
    bool verbose;
    std::vector<std::string> problems;
  };
  const std::string defaultUpdate = "https://update.vorlix.net/";
  const std::string missingCa = "--ca-file needs a value: --ca-file=VALUE or --ca-file VALUE";
  const Case cases[] = {
      {{}, "/env/ca.pem", defaultUpdate, false, {}},
      {{"--ca-file=/a.pem"}, "/a.pem", defaultUpdate, false, {}},
      {{"--ca-file", "/a.pem"}, "/a.pem", defaultUpdate, false, {}},
      {{"--ca-file="}, "", defaultUpdate, false, {}},
      {{"--ca-file", "/a.pem", "--update-url=https://u/"}, "/a.pem", "https://u/", false, {}},
      {{"--update-url", "https://u/", "--verbose"}, "/env/ca.pem", "https://u/", true, {}},
      // A value may hold "=" itself.
      {{"--update-url", "https://u/?a=b"}, "/env/ca.pem", "https://u/?a=b", false, {}},
      // The last of several wins.
      {{"--ca-file=/a.pem", "--ca-file", "/b.pem"}, "/b.pem", defaultUpdate, false, {}},
      // Unknown arguments are not ours; they neither fail nor take a value.
      {{"--gtk-debug", "--ca-file", "/a.pem", "x"}, "/a.pem", defaultUpdate, false, {}},
      {{"--ca-file-x=/a.pem"}, "/env/ca.pem", defaultUpdate, false, {}},
      // A flag without its value: at the end, or before the next flag.
      {{"--ca-file"}, "/env/ca.pem", defaultUpdate, false, {missingCa}},
      {{"--ca-file", "--verbose"}, "/env/ca.pem", defaultUpdate, true, {missingCa}},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const auto& arg : c.args) args += arg + " ";
    // Problems are collected rather than thrown, so a case with a missing value still yields the
    // other settings; "--ca-file --verbose" still sets verbose.
    SettingsRead read = Settings::read(c.args);
    EXPECT_EQ(read.settings.caFile, c.caFile) << args;
    EXPECT_EQ(read.settings.updateUrl, c.updateUrl) << args;
    EXPECT_EQ(read.settings.verbose, c.verbose) << args;
    EXPECT_EQ(read.problems, c.problems) << args;
  }
}

TEST(Settings, AMissingValueIsLoggedAsAnError) {
  test::LogCapture log(false);
  // With the value missing, the messaging host keeps its default, and this reading path also
  // writes the problem to the log as an error line.
  Settings settings = Settings::fromEnvironmentAndArgs({"--messaging-host"});
  EXPECT_EQ(settings.messagingHost, "messaging.vorlix.net");
  EXPECT_TRUE(log.contains("Settings [ERROR]: --messaging-host needs a value")) << log.all();
}

}  // namespace
}  // namespace vorlix

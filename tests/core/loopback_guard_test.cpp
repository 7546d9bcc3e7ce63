/*
 * Checks the guard that keeps test programs on this machine. It covers which host names count as
 * loopback, that any other host is refused and logged as an error, that switching the guard off
 * lets everything through, and that every default service address of a test program passes.
 */
#include "utils/loopback_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "support/log_capture.h"
#include "support/loopback_only.h"
#include "utils/settings.h"

namespace vorlix {
namespace {

// Loopback covers the whole 127 block, localhost in any case and with a trailing dot, ::1 with or
// without brackets, and IPv4-mapped 127 addresses. Names that merely contain these forms do not
// count, nor do the unspecified addresses or the empty text.
TEST(LoopbackGuard, KnowsTheHostsOfThisMachine) {
  const struct {
    const char* host;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true},
      {"127.255.3.4", true},
      {"localhost", true},
      {"LocalHost.", true},
      {"::1", true},
      {"[::1]", true},
      {"::ffff:127.0.0.1", true},
      {"128.0.0.1", false},
      {"10.0.0.1", false},
      {"0.0.0.0", false},
      {"::", false},
      {"::ffff:10.0.0.1", false},
      {"vorlix.net", false},
      {"localhost.vorlix.net", false},
      {"127.0.0.1.nip.io", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(loopback::isLoopbackHost(c.host), c.loopback) << c.host;
  }
}

TEST(LoopbackGuard, RefusesOtherHostsWithAnErrorLine) {
  ASSERT_TRUE(loopback::enforced()) << "every test program runs with the guard on";
  // Collects the refusal messages, so the test can count and read them instead of having them
  // treated as unexpected.
  test::ExpectedRefusals refusals;
  test::LogCapture log(false);
  EXPECT_FALSE(loopback::allowsUrl("https://vorlix.net/directory/", "HTTP GET"));
  EXPECT_FALSE(loopback::allowsUrl("wss://93.184.216.34:5222", "messaging channel"));
  EXPECT_FALSE(loopback::allowsHost("messaging.vorlix.net", "messaging name lookup"));
  EXPECT_FALSE(loopback::allowsUrl("not an address", "login window"));
  EXPECT_TRUE(loopback::allowsUrl("https://127.0.0.1:9/x", "HTTP GET"));
  EXPECT_TRUE(loopback::allowsUrl("ws://[::1]:5222", "messaging channel"));
  EXPECT_TRUE(loopback::allowsHost("localhost", "messaging name lookup"));
  // Only the four refused calls leave a message, in call order; index 2 is the refused host
  // lookup.
  ASSERT_EQ(refusals.messages().size(), 4u);
  EXPECT_NE(refusals.messages()[0].find("'vorlix.net'"), std::string::npos);
  EXPECT_TRUE(log.has(Log::formatError("LoopbackGuard", refusals.messages()[2])));
  EXPECT_NE(refusals.messages()[2].find(loopback::kRefusalText), std::string::npos);
}

TEST(LoopbackGuard, AllowsEverythingWhenOff) {
  test::ExpectedRefusals refusals;
  // The guard is switched back on before any expectation runs, so a failure here cannot leave it
  // off for later tests.
  loopback::setEnforcedForTesting(false);
  const bool allowed = loopback::allowsUrl("https://vorlix.net/", "HTTP GET");
  loopback::setEnforcedForTesting(true);
  EXPECT_TRUE(allowed);
  EXPECT_TRUE(refusals.messages().empty());
}

TEST(LoopbackGuard, EveryServiceAddressOfATestProgramIsOnThisMachine) {
  // None of these is set by a test here: each is the test programs' default.
  test::ExpectedRefusals refusals;
  // Settings::current() is read as the test programs start with it; nothing in this test changes
  // it.
  const Settings& current = Settings::current();
  for (const std::string& url : {current.directoryUrl, current.updateUrl, current.keyManagerUrl,
                                 "wss://" + current.messagingHost}) {
    EXPECT_TRUE(loopback::allowsUrl(url, "test")) << url;
  }
  EXPECT_TRUE(loopback::allowsHost(current.messagingProbeHost, "test"));
  EXPECT_TRUE(refusals.messages().empty());
}

}  // namespace
}  // namespace vorlix

/*
 * Registers a global test environment before main. It turns on the loopback guard and makes each
 * refusal fail the running test. It also points the current Settings at a closed loopback port.
 * ExpectedRefusals swaps the refusal hook for one that collects messages into one shared list.
 */
#include "support/loopback_only.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "utils/loopback_guard.h"

namespace vorlix::test {

void setLoopbackAddresses(Settings& settings) {
  settings.directoryUrl = kClosedLoopbackUrl;
  settings.updateUrl = kClosedLoopbackUrl;
  settings.keyManagerUrl = kClosedLoopbackUrl;
  settings.messagingHost = kClosedLoopbackHost;
  settings.messagingProbeHost = "127.0.0.1";
}

namespace {

std::vector<std::string>& collected() {
  // A single list shared by every ExpectedRefusals.
  static std::vector<std::string> messages;
  return messages;
}

void collect(const std::string& message) { collected().push_back(message); }

}  // namespace

// The earlier hook is kept for the destructor, and the list is cleared so it only holds refusals
// made in this scope.
ExpectedRefusals::ExpectedRefusals() : _previous(loopback::setRefusalHook(&collect)) {
  collected().clear();
}
ExpectedRefusals::~ExpectedRefusals() { loopback::setRefusalHook(_previous); }
const std::vector<std::string>& ExpectedRefusals::messages() const { return collected(); }

namespace {

void failTheTest(const std::string& message) { ADD_FAILURE() << message; }

class LoopbackOnly : public ::testing::Environment {
 public:
  void SetUp() override {
    // Programs that the tests start (the local server) inherit it.
    setenv("VORLIX_LOOPBACK_ONLY", "1", 1);
    loopback::setEnforcedForTesting(true);
    loopback::setRefusalHook(&failTheTest);
    setLoopbackAddresses(Settings::current());
  }
};

// Initialising this static registers the environment before any test runs.
[[maybe_unused]] const ::testing::Environment* const kRegistered =
    ::testing::AddGlobalTestEnvironment(new LoopbackOnly);

}  // namespace
}  // namespace vorlix::test

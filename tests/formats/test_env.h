#pragma once
// Helpers for the format tests: a fixed local zone and captured log lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "utils/log.h"

namespace vorlix::test {

// Runs every test of a fixture in the Europe/Berlin zone.
class BerlinTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    _oldTz = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  void TearDown() override {
    if (_oldTz) {
      setenv("TZ", _oldTz->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> _oldTz;
};

}  // namespace vorlix::test

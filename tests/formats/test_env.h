#pragma once
// Helpers for the format tests: a fixed local zone and captured log lines.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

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

// Collects every log line written while it lives (debug lines included).
class LogCapture {
 public:
  LogCapture() : _debugWas(Log::debugEnabled()) {
    Log::setDebugEnabled(true);
    Log::setSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() {
    Log::setSink(nullptr);
    Log::setDebugEnabled(_debugWas);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] std::string all() const {
    std::string joined;
    for (const auto& line : lines) joined += line + "\n";
    return joined;
  }

  std::vector<std::string> lines;

 private:
  bool _debugWas;
};

}  // namespace vorlix::test

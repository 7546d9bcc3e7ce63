#pragma once
// Collects the log lines written while it exists.

#include <algorithm>
#include <string>
#include <vector>

#include "utils/log.h"

namespace vorlix::test {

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

  // Whether a line contains the text.
  [[nodiscard]] bool has(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }

  std::vector<std::string> lines;

 private:
  bool _debugWas;
};

}  // namespace vorlix::test

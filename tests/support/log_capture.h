#pragma once
// Collects the log lines written while it lives; debug lines too unless
// asked otherwise. The earlier debug switch comes back afterwards.

#include <algorithm>
#include <string>
#include <vector>

#include "utils/log.h"

namespace vorlix::test {

class LogCapture {
 public:
  explicit LogCapture(bool withDebug = true) : _debugWas(Log::debugEnabled()) {
    Log::setDebugEnabled(withDebug);
    Log::setSink([this](const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() {
    Log::setSink(nullptr);
    Log::setDebugEnabled(_debugWas);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Whether exactly this line was written.
  [[nodiscard]] bool has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // Whether a line contains the text.
  [[nodiscard]] bool contains(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  }

  // Every line, each ended by a line break.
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

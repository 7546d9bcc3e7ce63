#pragma once
// One log line per call, tagged with the class or area name. Never pass a
// password, private key, decrypted value or participation code to these.

#include <functional>
#include <string>
#include <string_view>

namespace vorlix {

class Log {
 public:
  static void d(std::string_view tag, std::string_view text);
  static void i(std::string_view tag, std::string_view text);
  static void w(std::string_view tag, std::string_view text);
  static void e(std::string_view tag, std::string_view text);
  static void spacer();

  // Debug lines are written only when enabled (--verbose or VORLIX_LOG=debug).
  static void setDebugEnabled(bool enabled);
  [[nodiscard]] static bool debugEnabled();

  // Where lines go; standard output by default. Tests capture lines here.
  using Sink = std::function<void(const std::string& line)>;
  static void setSink(Sink sink);

  // The exact line a call writes, without the line break.
  static std::string formatDebug(std::string_view tag, std::string_view text);
  static std::string formatInfo(std::string_view tag, std::string_view text);
  static std::string formatWarning(std::string_view tag, std::string_view text);
  static std::string formatError(std::string_view tag, std::string_view text);
};

}  // namespace vorlix

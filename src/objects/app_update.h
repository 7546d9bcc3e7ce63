#pragma once
// The published revision of the application, as the update index gives it,
// and the package data of the running program.

#include <optional>
#include <string>

#include "utils/value.h"

namespace vorlix {

class AppUpdate {
 public:
  std::string appRevision;  // "App-Revision"; required
  std::string appDir;       // "App-Dir"; empty when absent
  std::string appFilename;  // "App-Filename"; empty when absent

  // Reads the index mapping. Every one of the three keys that is present
  // must hold a text, and "App-Revision" must be present; otherwise nothing,
  // with the reason in `error`.
  static std::optional<AppUpdate> fromMap(const Value& index, std::string* error = nullptr);

  // The download address: the update service's base address without its
  // final "/", then appDir, then appFilename.
  [[nodiscard]] std::string appUrl(const std::string& baseUrl) const;
};

// What the platform tells about the running program. Each value is
// "Unknown" until it has been read.
struct PackageInfo {
  static constexpr const char* kUnknown = "Unknown";

  std::string appName = kUnknown;
  std::string packageName = kUnknown;
  std::string version = kUnknown;
  std::string buildNumber = kUnknown;
  std::string buildSignature = kUnknown;

  // The data of this build. A desktop build carries no signature (empty).
  static PackageInfo fromPlatform();
};

// The operating-system flags of the information screen, in their order.
struct PlatformFlags {
  bool isMobile = false;  // iOS or Android
  bool isDesktop = false;
  bool isWindows = false;
  bool isMacOS = false;
  bool isIOS = false;
  bool isLinux = false;

  static PlatformFlags current();
};

}  // namespace vorlix

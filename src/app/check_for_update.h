#pragma once
// The start-up check for a newer published revision of the application. The
// update service publishes one YAML index per client kind; nothing is ever
// downloaded or installed here: the download address is only shown.

#include <optional>
#include <string>
#include <string_view>

#include "async/task.h"
#include "objects/app_update.h"

namespace vorlix {

enum class ClientPlatform { linuxDesktop, windowsDesktop, android, other };

class CheckForUpdate {
 public:
  // The system this build runs on.
  static ClientPlatform currentPlatform();
  // "linux", "windows", "apk", or "" for any other system.
  static std::string clientKind(ClientPlatform platform);

  // Fetches and reads the update index (Constants::APP_REV_URL). Nothing on
  // a system without an index (only Linux desktops and Android fetch), on a
  // failed download, on a success status other than 200 and on an index that
  // does not read; each failure is logged.
  static Task<std::optional<AppUpdate>> requestUpdateData(
      ClientPlatform platform = currentPlatform());

  // Whether a newer revision than the installed one is published; false on
  // every failure.
  static Task<bool> check(ClientPlatform platform = currentPlatform());

  // Whether `published` is newer than `installed`. Both are stripped of
  // everything but digits and "." and read as major.minor.patch (missing
  // parts are 0, parts after the third are ignored); an empty text or part
  // answers false. Equal versions count as newer only for an installed
  // development build ("...d") against a published release ("...r").
  static bool isNewRev(std::string_view installed, std::string_view published);
};

}  // namespace vorlix

/*
 * Reads the update index into an AppUpdate and builds its download address, and fills the package
 * and platform data of the running build from compile-time values.
 */
#include "objects/app_update.h"

#include "utils/path_provider.h"

namespace vorlix {

std::optional<AppUpdate> AppUpdate::fromMap(const Value& index, std::string* error) {
  // Writes the reason only when the caller passed an error pointer; returning none here lets each
  // check end in one return.
  auto fail = [error](std::string reason) -> std::optional<AppUpdate> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  const Map* map = index.map();
  if (!map) return fail("the index is not a mapping");

  AppUpdate update;
  struct Field {
    const char* key;
    std::string AppUpdate::*member;
  };
  // A key-to-member table, so one type check serves all three keys; an absent key leaves its
  // member empty.
  for (const Field& field :
       {Field{"App-Revision", &AppUpdate::appRevision}, Field{"App-Dir", &AppUpdate::appDir},
        Field{"App-Filename", &AppUpdate::appFilename}}) {
    const Value* value = map->find(field.key);
    if (!value) continue;
    if (!value->isString()) return fail(std::string(field.key) + " is not a text");
    update.*field.member = value->asString();
  }
  // Runs after the loop, so a revision of the wrong kind reports "is not a text" rather than "is
  // missing".
  if (!map->contains("App-Revision")) return fail("App-Revision is missing");
  return update;
}

std::string AppUpdate::appUrl(const std::string& baseUrl) const {
  std::string base = baseUrl;
  // Only one final "/" is dropped: base "srv/up/", appDir "/r1/", appFilename "c.zip" give
  // "srv/up/r1/c.zip".
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + appDir + appFilename;
}

PackageInfo PackageInfo::fromPlatform() {
  PackageInfo info;
  info.appName = "Vorlix Client";
  info.packageName = PathProvider::kApplicationId;
  info.version = VORLIX_VERSION;
  info.buildNumber = VORLIX_BUILD_NUMBER;
  // Replaces the kUnknown default with an empty text.
  info.buildSignature = "";
  return info;
}

PlatformFlags PlatformFlags::current() {
  PlatformFlags flags;
#if defined(__ANDROID__)
  flags.isMobile = true;
#elif defined(__APPLE__)
  flags.isDesktop = true;
  flags.isMacOS = true;
#elif defined(_WIN32)
  flags.isDesktop = true;
  flags.isWindows = true;
#elif defined(__linux__)
  flags.isDesktop = true;
  flags.isLinux = true;
#endif
  return flags;
}

}  // namespace vorlix

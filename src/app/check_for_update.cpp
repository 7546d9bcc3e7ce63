/*
 * Decides at start-up whether a newer revision has been published. check fetches the update index
 * for the platform, reads it as YAML into an AppUpdate, and compares its appRevision with the
 * installed package version. It answers false whenever the fetch, the reading or either version
 * text fails. The version comparison keeps only digits and dots, then compares the major, minor
 * and patch numbers in that order.
 */
#include "app/check_for_update.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "exchange/file_read.h"
#include "utils/constants.h"
#include "utils/log.h"
#include "utils/yaml_converter.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "CheckForUpdate";

using Version = std::array<uint64_t, 3>;

// major.minor.patch of the digits and dots in the text; nothing for an
// empty text, an empty part or a part too large to count.
std::optional<Version> parseVersion(std::string_view text) {
  // Keeping only digits and dots turns "v1.2.3d" into "1.2.3", and the trailing 'd' or 'r' is
  // looked at separately by isNewRev.
  std::string kept;
  for (char c : text) {
    if ((c >= '0' && c <= '9') || c == '.') kept += c;
  }
  if (kept.empty()) return std::nullopt;
  Version version{0, 0, 0};
  size_t index = 0;
  size_t start = 0;
  while (true) {
    // find gives npos after the last dot, and min turns that into the end of the text, so the last
    // part is read like the others.
    const size_t end = std::min(kept.find('.', start), kept.size());
    // An empty part is refused: "1..2" and "1.2." both give nothing.
    if (end == start) return std::nullopt;
    uint64_t number = 0;
    auto [ptr, ec] = std::from_chars(kept.data() + start, kept.data() + end, number);
    // from_chars reports out-of-range for a part larger than uint64_t, and that is refused too.
    if (ec != std::errc() || ptr != kept.data() + end) return std::nullopt;
    if (index < version.size()) version[index] = number;
    ++index;
    if (end == kept.size()) break;
    start = end + 1;
  }
  return version;
}

}  // namespace

ClientPlatform CheckForUpdate::currentPlatform() {
#if defined(__ANDROID__)
  return ClientPlatform::android;
#elif defined(_WIN32)
  return ClientPlatform::windowsDesktop;
#elif defined(__linux__)
  return ClientPlatform::linuxDesktop;
#else
  return ClientPlatform::other;
#endif
}

std::string CheckForUpdate::clientKind(ClientPlatform platform) {
  switch (platform) {
    case ClientPlatform::linuxDesktop:
      return "linux";
    case ClientPlatform::windowsDesktop:
      return "windows";
    case ClientPlatform::android:
      return "apk";
    case ClientPlatform::other:
      break;
  }
  // ClientPlatform::other and any value outside the enum give the empty kind.
  return "";
}

Task<std::optional<AppUpdate>> CheckForUpdate::requestUpdateData(ClientPlatform platform) {
  // Only Linux desktops and Android fetch an index; Windows and any other system get nothing
  // straight away.
  if (platform != ClientPlatform::linuxDesktop && platform != ClientPlatform::android)
    co_return std::nullopt;

  std::optional<std::string> body;
  co_await FileRead::download(
      Constants::APP_REV_URL(),
      [](int, const std::string& message) { Log::e(kTag, "check; onError: " + message); },
      [&body](const std::string& text) { body = text; });
  // body is set only by the success callback, so a download that reported only an error leaves it
  // empty.
  if (!body) co_return std::nullopt;

  Log::d(kTag, "check; response: " + *body);
  try {
    std::string error;
    auto update = AppUpdate::fromMap(YamlConverter().toDynamicUnCatch(*body), &error);
    // A map that does not turn into an AppUpdate takes the same catch as a YAML parse error, so
    // both are logged once and give nothing.
    if (!update) throw std::runtime_error(error);
    Log::d(kTag, "check; App-Revision: " + update->appRevision);
    Log::d(kTag, "check; App-Filename: " + update->appFilename);
    Log::d(kTag, "check; App-Dir: " + update->appDir);
    co_return update;
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("check: ") + e.what());
  }
  co_return std::nullopt;
}

Task<bool> CheckForUpdate::check(ClientPlatform platform) {
  auto update = co_await requestUpdateData(platform);
  if (!update) co_return false;
  co_return isNewRev(PackageInfo::fromPlatform().version, update->appRevision);
}

bool CheckForUpdate::isNewRev(std::string_view installed, std::string_view published) {
  // kUnknown on either side means no comparison is possible, and the answer is false.
  if (installed.empty() || published.empty() || installed == PackageInfo::kUnknown ||
      published == PackageInfo::kUnknown)
    return false;
  const auto current = parseVersion(installed);
  const auto latest = parseVersion(published);
  if (!current || !latest) {
    Log::e(kTag, "isNewRev: unreadable version");
    return false;
  }
  Log::d(kTag, "isNewRev-> currentVersion: " + std::string(installed) +
                   "; latestVersion: " + std::string(published));
  // Equal numbers count as newer only from a development build to a release: installed "1.2.3d"
  // against published "1.2.3r" gives true, and "1.2.3r" against "1.2.3r" gives false.
  if (*current == *latest) return installed.back() == 'd' && published.back() == 'r';
  // std::array compares element by element, so {1,2,0} against {1,2,1} is older, and a newer major
  // number wins whatever the minor number.
  return *latest > *current;
}

}  // namespace vorlix

/*
 * Supplies the info page with two lists of display rows: the names of the platform flags that are
 * set, and five package fields. The package data is read only in onFirstFrame, so before then
 * packageRows shows the values of a default-constructed PackageInfo.
 */
#include "ui/info/info_page_controller.h"

namespace vorlix {

std::shared_ptr<InfoPageController> InfoPageController::create() {
  return std::make_shared<InfoPageController>();
}

void InfoPageController::onFirstFrame() {
  packageInfo = PackageInfo::fromPlatform();
  updateMe();
}

std::vector<std::string> InfoPageController::platformRows() const {
  std::vector<std::string> rows;
  const std::pair<bool, const char*> flags[] = {
      {platform.isMobile, "Mobile"},   {platform.isDesktop, "Desktop"},
      {platform.isWindows, "Windows"}, {platform.isMacOS, "MacOS"},
      {platform.isIOS, "IOS"},         {platform.isLinux, "Linux"},
  };
  // The fixed array order sets the screen order. A false flag leaves no row, so a platform with no
  // flag set gets an empty list.
  for (const auto& [set, name] : flags) {
    if (set) rows.emplace_back(name);
  }
  return rows;
}

std::vector<std::pair<std::string, std::string>> InfoPageController::packageRows() const {
  auto value = [](const std::string& text) { return text.empty() ? std::string(kNotSet) : text; };
  return {
      {"App name", value(packageInfo.appName)},
      {"Package name", value(packageInfo.packageName)},
      {"App version", value(packageInfo.version)},
      {"Build number", value(packageInfo.buildNumber)},
      {"Build signature", value(packageInfo.buildSignature)},
  };
}

}  // namespace vorlix

#pragma once
// The information screen ("Device Info"): the operating-system flags and
// the package data of the running program.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "utils/controller_registry.h"
#include "objects/app_update.h"
#include "ui/screen_controller.h"

namespace vorlix {

class InfoPageController : public Screen<InfoPageController> {
 public:
  static constexpr const char* kTitle = "Device Info";
  static constexpr const char* kNotSet = "Not set";

  PackageInfo packageInfo;
  PlatformFlags platform = PlatformFlags::current();

  static std::shared_ptr<InfoPageController> create();
  // Reads the package data, then redraws.
  void onFirstFrame() override;

  // The names of the flags that are true, in screen order ("Mobile",
  // "Desktop", "Windows", "MacOS", "IOS", "Linux").
  [[nodiscard]] std::vector<std::string> platformRows() const;
  // "App name", "Package name", "App version", "Build number" and "Build
  // signature" with their values, "Not set" for an empty one.
  [[nodiscard]] std::vector<std::pair<std::string, std::string>> packageRows() const;
};

}  // namespace vorlix

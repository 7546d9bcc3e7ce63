#pragma once
// The update screen ("App Info"): the installed and the published revision,
// the download address of the published one, and checking again.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "utils/controller_registry.h"
#include "objects/app_update.h"
#include "ui/screen_controller.h"

namespace vorlix {

class AppUpdateController : public Screen<AppUpdateController> {
 public:
  static constexpr const char* kTitle = "App Info";

  std::optional<AppUpdate> appUpdate;  // the last index read
  PackageInfo packageInfo;
  std::string appSupportPath;
  std::string appDirectory;

  static std::shared_ptr<AppUpdateController> create();
  // Reads the package data and the directories, redraws, then fetches the
  // index.
  void onFirstFrame() override;

  // A value split into plain text and links: web addresses as they are,
  // e-mail addresses as "mailto:" links. Whitespace stays with the text.
  struct TextPart {
    std::string text;
    std::string url;  // empty: plain text
  };
  static std::vector<TextPart> splitLinks(const std::string& value);

  // The published revision, or "Unknown".
  [[nodiscard]] std::string availableRevision() const;
  // The download address of the published revision, or "Unknown".
  [[nodiscard]] std::string appUrl() const;

  // Fetches the index again and redraws when the fetch has ended, whatever
  // its outcome ("Check for updates").
  Task<void> getAppRev();

  // The application-support directory of the platform and the
  // application-data directory made from it; both stay empty on an error.
  void pathTest();

 private:
  Task<void> _requestUpdateData();
};

}  // namespace vorlix

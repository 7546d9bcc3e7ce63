/*
 * Backs the update screen. On the first frame it reads the package data and the user directories,
 * calls updateMe, then starts fetching the update index, which calls updateMe again when it ends.
 * availableRevision and appUrl read the last index that was read successfully, and splitLinks
 * breaks text into plain runs and links for display.
 */
#include "ui/app_update/app_update_controller.h"

#include <glib.h>

#include "async/task.h"
#include "app/check_for_update.h"
#include "utils/settings.h"
#include "utils/log.h"
#include "utils/path_provider.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AppUpdateController";

}  // namespace

std::shared_ptr<AppUpdateController> AppUpdateController::create() {
  return std::make_shared<AppUpdateController>();
}

void AppUpdateController::onFirstFrame() {
  packageInfo = PackageInfo::fromPlatform();
  pathTest();
  updateMe();
  // The fetch is started without waiting, so the first frame shows the revision as unknown until
  // an index arrives.
  run(getAppRev());
}

std::vector<AppUpdateController::TextPart> AppUpdateController::splitLinks(
    const std::string& value) {
  std::vector<TextPart> parts;
  auto addText = [&parts](std::string_view text) {
    if (text.empty()) return;
    if (!parts.empty() && parts.back().url.empty()) {
      parts.back().text += text;
    } else {
      parts.push_back({std::string(text), ""});
    }
  };
  size_t pos = 0;
  while (pos < value.size()) {
    const size_t start = value.find_first_not_of(" \t\r\n", pos);
    // When only whitespace is left, start is npos; the min turns it into the end, so the rest is
    // kept as text.
    addText(std::string_view(value).substr(pos, std::min(start, value.size()) - pos));
    if (start == std::string::npos) break;
    const size_t end = std::min(value.find_first_of(" \t\r\n", start), value.size());
    const std::string word = value.substr(start, end - start);
    const size_t at = word.find('@');
    if (word.starts_with("https://") || word.starts_with("http://")) {
      parts.push_back({word, word});
    } else if (at != std::string::npos && at > 0 && word.find('.', at) != std::string::npos &&
               word.find('/') == std::string::npos && word.back() != '.') {
      parts.push_back({word, "mailto:" + word});
    } else {
      addText(word);
    }
    pos = end;
  }
  return parts;
}

std::string AppUpdateController::availableRevision() const {
  return appUpdate ? appUpdate->appRevision : PackageInfo::kUnknown;
}

std::string AppUpdateController::appUrl() const {
  return appUpdate ? appUpdate->appUrl(Settings::current().updateUrl) : PackageInfo::kUnknown;
}

Task<void> AppUpdateController::getAppRev() {
  co_await _requestUpdateData();
  updateMe();
}

Task<void> AppUpdateController::_requestUpdateData() {
  auto update = co_await CheckForUpdate::requestUpdateData();
  // A fetch that gave nothing keeps what an earlier one read.
  if (update) appUpdate = std::move(update);
}

void AppUpdateController::pathTest() {
  try {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    Log::d(kTag, std::string("pathTest; documents: ") + (documents ? documents : "") +
                     "; downloads: " + (downloads ? downloads : ""));
    const std::string dataHome = g_get_user_data_dir();
    const std::string support = dataHome + "/" + PathProvider::kApplicationId;
    const auto dataPath = PathProvider::getAppDataPath();
    // Throwing here means a missing data path clears both paths, because both are assigned only
    // after this check.
    if (!dataPath) throw std::runtime_error("no home directory");
    appSupportPath = support;
    appDirectory = dataPath->string();
  } catch (const std::exception& e) {
    appSupportPath.clear();
    appDirectory.clear();
    Log::e(kTag, std::string("pathTest error: ") + e.what());
  }
}

}  // namespace vorlix

#include "utils/path_provider.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vorlix {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string homeFromPasswd() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result ||
      !result->pw_dir) {
    return {};
  }
  return result->pw_dir;
}

// True when path is base itself or lies below it (compared by components).
bool isAtOrBelow(const std::filesystem::path& path, const std::filesystem::path& base) {
  auto p = path.begin();
  for (auto b = base.begin(); b != base.end(); ++b, ++p) {
    if (b->empty()) continue;  // a trailing "/" of base
    if (p == path.end() || *p != *b) return false;
  }
  return true;
}

}  // namespace

std::optional<std::filesystem::path> PathProvider::getAppDataPath() {
  std::string home = environment("HOME");
  if (home.empty()) home = homeFromPasswd();
  // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
  std::string dataHome = environment("XDG_DATA_HOME");
  if (dataHome.empty() || dataHome.front() != '/') {
    if (home.empty()) return std::nullopt;
    dataHome = home + "/.local/share";
  }
  return appDataPathFor(home, dataHome);
}

std::optional<std::filesystem::path> PathProvider::appDataPathFor(const std::string& home,
                                                                  const std::string& dataHome) {
  if (dataHome.empty() || dataHome.front() != '/') return std::nullopt;
  std::filesystem::path homePath = std::filesystem::path(home).lexically_normal();
  std::filesystem::path dataPath = std::filesystem::path(dataHome).lexically_normal();
  if (!home.empty() && home.front() == '/' && homePath != "/" && isAtOrBelow(dataPath, homePath)) {
    std::string base = homePath.string();
    if (!base.empty() && base.back() == '/') base.pop_back();
    return std::filesystem::path(base + "/." + kDirectoryName);
  }
  // Only the application id is cut at its first "."; a dot in a folder of
  // the data home (/srv/my.data) must not move the directory elsewhere.
  std::string support = dataPath.string();
  if (!support.empty() && support.back() == '/') support.pop_back();
  std::string id = kApplicationId;
  id.erase(std::min(id.find('.'), id.size()));
  return std::filesystem::path(support + "/" + id + "." + kDirectoryName);
}

}  // namespace vorlix

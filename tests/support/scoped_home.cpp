/*
 * Points HOME and XDG_DATA_HOME into a temporary folder and restores them afterwards.
 */
#include "support/scoped_home.h"

#include <cstdlib>

namespace vorlix::test {

namespace {

std::optional<std::string> readEnv(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void restoreEnv(const char* name, const std::optional<std::string>& value) {
  // A variable that was unset before is unset again, not set to empty.
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

}  // namespace

ScopedHome::ScopedHome() : _oldHome(readEnv("HOME")), _oldDataHome(readEnv("XDG_DATA_HOME")) {
  // _dir is built before this body runs. Creating dataHome also creates home, which lies above it.
  std::filesystem::create_directories(dataHome());
  setenv("HOME", home().c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
}

ScopedHome::~ScopedHome() {
  restoreEnv("HOME", _oldHome);
  restoreEnv("XDG_DATA_HOME", _oldDataHome);
}

}  // namespace vorlix::test

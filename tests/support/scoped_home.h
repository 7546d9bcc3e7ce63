#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "support/main_loop.h"

namespace vorlix::test {

// Points HOME and XDG_DATA_HOME into a temporary folder for its lifetime, so
// that no test touches a real keychain.
class ScopedHome {
 public:
  ScopedHome();
  ~ScopedHome();
  [[nodiscard]] std::filesystem::path home() const { return _dir.path() / "home"; }
  [[nodiscard]] std::filesystem::path dataHome() const { return home() / ".local" / "share"; }

 private:
  TempDir _dir;
  std::optional<std::string> _oldHome;
  std::optional<std::string> _oldDataHome;
};

}  // namespace vorlix::test

#pragma once
// Test helpers around the GLib main loop and temporary folders.

#include <filesystem>
#include <string>

#include "async/run_sync.h"

namespace vorlix::test {

// A fresh folder removed again at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

}  // namespace vorlix::test

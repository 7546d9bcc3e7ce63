#pragma once
// A fresh temporary folder for a benchmark's stores, removed at the end.

#include <glib.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace vorlix::bench {

class BenchDir {
 public:
  BenchDir() {
    gchar* made = g_dir_make_tmp("vorlix-bench-XXXXXX", nullptr);
    if (!made) throw std::runtime_error("no temporary folder");
    _path = made;
    g_free(made);
  }
  ~BenchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return _path; }

 private:
  std::filesystem::path _path;
};

}  // namespace vorlix::bench

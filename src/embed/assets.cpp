/*
 * Resolves the folder of the application's files in three steps. A folder set through setDirectory
 * wins on every call. Otherwise the first lookup tries "assets" beside the executable named by
 * /proc/self/exe, falls back to the source tree, and keeps that answer for the rest of the
 * process.
 */
#include "embed/assets.h"

#include <string>
#include <system_error>

namespace vorlix {
namespace {

std::filesystem::path& chosen() {
  static std::filesystem::path folder;
  return folder;
}

std::filesystem::path besideProgram() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  auto folder = program.parent_path() / "assets";
  return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

}  // namespace

std::filesystem::path Assets::directory() {
  if (!chosen().empty()) return chosen();
  // This is computed once, and a later setDirectory still wins because chosen() is checked first.
  static const std::filesystem::path found = [] {
    auto folder = besideProgram();
    return folder.empty() ? std::filesystem::path(VORLIX_SOURCE_DIR) / "assets" : folder;
  }();
  return found;
}

void Assets::setDirectory(std::filesystem::path folder) { chosen() = std::move(folder); }

std::filesystem::path Assets::path(std::string_view name) {
  constexpr std::string_view kPrefix = "assets/";
  // One leading "assets/" is stripped, so "assets/images/x.png" and "images/x.png" give the same
  // path.
  if (name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
  return directory() / std::string(name);
}

}  // namespace vorlix

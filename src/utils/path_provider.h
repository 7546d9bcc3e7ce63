#pragma once
// The application-data directory: all stores are opened there.

#include <filesystem>
#include <optional>
#include <string>

namespace vorlix {

class PathProvider {
 public:
  static constexpr const char* kApplicationId = "de.vorlix.client";
  static constexpr const char* kDirectoryName = "VorlixClient";

  // From $HOME and $XDG_DATA_HOME (read each time, never cached); nothing
  // when no home directory can be found.
  static std::optional<std::filesystem::path> getAppDataPath();

  // The same rule for given paths. When the data home lies inside the home
  // directory the result is "<home>/.VorlixClient"; otherwise it is the data
  // home + "/" + the application id cut before its first "." (dots in the
  // folders above are kept) + ".VorlixClient".
  static std::optional<std::filesystem::path> appDataPathFor(const std::string& home,
                                                             const std::string& dataHome);
};

}  // namespace vorlix

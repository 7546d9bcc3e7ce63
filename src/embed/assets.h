#pragma once
// The application's own files (style sheet, images, the server list). They
// lie in the folder "assets" next to the program, in the build tree as in an
// installation; the program's start-up may name another folder.

#include <filesystem>
#include <string_view>

namespace vorlix {

class Assets {
 public:
  // The folder set at start-up; otherwise "assets" next to the running
  // program when it exists; otherwise the source tree's (tests, tools).
  static std::filesystem::path directory();
  static void setDirectory(std::filesystem::path folder);

  // A file in that folder, named with or without the leading "assets/"
  // ("assets/images/logo_app.png" or "images/logo_app.png").
  static std::filesystem::path path(std::string_view name);
};

}  // namespace vorlix

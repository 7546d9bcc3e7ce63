#pragma once
// Fixed names and addresses used across the application.

#include <string>
#include <string_view>

namespace vorlix {

class Constants {
 public:
  // The update index: the update service's base address (a setting) followed
  // by "revision/index.yaml.php?appClient=linux".
  static std::string APP_REV_URL();
  // Every character other than a-z, A-Z, 0-9 and "." replaced by "-".
  static std::string fileNameRegExp(std::string_view text);
  // The export folder name, with every character other than a-z, A-Z, 0-9,
  // ".", "-", "/" and "_" replaced by "-".
  static std::string fileDirRegExp();
  // None on a desktop system: files go through the file dialogs.
  static constexpr const char* appDirExternal = nullptr;
  static constexpr const char* appExportDir = nullptr;
};

}  // namespace vorlix

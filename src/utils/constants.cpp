/*
 * Builds the derived names of Constants: the update index address from the current settings, file
 * names through the shared fileNameRegExp, and the export folder name.
 */
#include "utils/constants.h"

#include "utils/settings.h"
#include "utils/file_name.h"

namespace vorlix {

std::string Constants::APP_REV_URL() {
  return Settings::current().updateUrl + "revision/index.yaml.php?appClient=linux";
}

std::string Constants::fileNameRegExp(std::string_view text) {
  return vorlix::fileNameRegExp(text);
}

// "Exports" has only letters, so the loop returns it unchanged.
std::string Constants::fileDirRegExp() {
  std::string name = "Exports";
  for (char& c : name) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '.' || c == '-' || c == '/' || c == '_';
    if (!keep) c = '-';
  }
  return name;
}

}  // namespace vorlix

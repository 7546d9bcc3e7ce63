/*
 * Builds the connection settings in three layers, defaults first, then environment variables, then
 * command-line arguments, each overriding the one before; one table ties each flag prefix and
 * variable to the string field it fills. current() builds one shared instance on its first call,
 * from the defaults and the environment only.
 */
#include "main/settings.h"

#include <cstdlib>
#include <string_view>

namespace vorlix {
namespace {

struct Option {
  std::string_view flag;
  const char* env;
  std::string Settings::*field;
};

constexpr Option kOptions[] = {
    {"--directory-url=", "VORLIX_DIRECTORY_URL", &Settings::directoryUrl},
    {"--update-url=", "VORLIX_UPDATE_URL", &Settings::updateUrl},
    {"--messaging-host=", "VORLIX_MESSAGING_HOST", &Settings::messagingHost},
    {"--messaging-probe-host=", "VORLIX_MESSAGING_PROBE_HOST", &Settings::messagingProbeHost},
    {"--key-manager-url=", "VORLIX_KEY_MANAGER_URL", &Settings::keyManagerUrl},
    {"--ca-file=", "VORLIX_CA_FILE", &Settings::caFile},
};

}  // namespace

Settings Settings::fromEnvironmentAndArgs(const std::vector<std::string>& args) {
  Settings settings;
  settings.updateUrl = "https://update.vorlix.net/";
  settings.messagingHost = "messaging.vorlix.net";
  settings.keyManagerUrl = "https://vorlix.net/";
  for (const auto& option : kOptions) {
    if (const char* value = std::getenv(option.env)) settings.*option.field = value;
  }
  // Any VORLIX_LOG value other than "debug" turns verbose off; a later --verbose argument still
  // turns it on.
  if (const char* level = std::getenv("VORLIX_LOG")) settings.verbose = std::string_view(level) == "debug";
  for (const auto& arg : args) {
    if (arg == "--verbose") settings.verbose = true;
    for (const auto& option : kOptions) {
      // Only the part after '=' is kept, so "--ca-file=" alone sets the field to an empty text.
      if (arg.starts_with(option.flag)) settings.*option.field = arg.substr(option.flag.size());
    }
  }
  return settings;
}

Settings& Settings::current() {
  static Settings settings = fromEnvironmentAndArgs({});
  return settings;
}

}  // namespace vorlix

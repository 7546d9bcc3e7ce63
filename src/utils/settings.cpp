/*
 * Reads deployment settings in three layers: built-in defaults, then the environment variables
 * named in kOptions, then the command-line flags, each layer overwriting the one before. A single
 * option table drives both the environment pass and the flag pass through one member pointer per
 * field, so every option in the table is read the same way from both sources. current() builds its
 * settings once, on first use, from the environment alone.
 */
#include "utils/settings.h"

#include <cstdlib>
#include <string_view>

#include "utils/log.h"

namespace vorlix {
namespace {

struct Option {
  std::string_view flag;
  const char* env;
  // The Settings field that receives the value.
  std::string Settings::*field;
};

constexpr Option kOptions[] = {
    {"--directory-url", "VORLIX_DIRECTORY_URL", &Settings::directoryUrl},
    {"--update-url", "VORLIX_UPDATE_URL", &Settings::updateUrl},
    {"--messaging-host", "VORLIX_MESSAGING_HOST", &Settings::messagingHost},
    {"--messaging-probe-host", "VORLIX_MESSAGING_PROBE_HOST", &Settings::messagingProbeHost},
    {"--key-manager-url", "VORLIX_KEY_MANAGER_URL", &Settings::keyManagerUrl},
    {"--ca-file", "VORLIX_CA_FILE", &Settings::caFile},
};

const Option* optionNamed(std::string_view flag) {
  for (const auto& option : kOptions) {
    if (option.flag == flag) return &option;
  }
  return nullptr;
}

std::string missingValue(std::string_view flag) {
  const std::string name(flag);
  return name + " needs a value: " + name + "=VALUE or " + name + " VALUE";
}

}  // namespace

SettingsRead Settings::read(const std::vector<std::string>& args) {
  SettingsRead result;
  Settings& settings = result.settings;
  settings.updateUrl = "https://update.vorlix.net/";
  settings.messagingHost = "messaging.vorlix.net";
  // Empty: the key manager that the administered server names for itself,
  // the one its login window uses.
  settings.keyManagerUrl = "";
  for (const auto& option : kOptions) {
    // A variable set to the empty text still overwrites the default.
    if (const char* value = std::getenv(option.env)) settings.*option.field = value;
  }
  if (const char* level = std::getenv("VORLIX_LOG")) {
    // Any other VORLIX_LOG value turns verbose off; --verbose on the command line can still turn
    // it on.
    settings.verbose = std::string_view(level) == "debug";
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--verbose") {
      settings.verbose = true;
      continue;
    }
    const size_t equals = arg.find('=');
    // "--ca-file=/x.pem" gives the flag "--ca-file"; without "=" the whole argument is the flag.
    const std::string_view flag = std::string_view(arg).substr(0, equals);
    const Option* option = optionNamed(flag);
    // Unknown arguments and forms such as "--verbose=1" are skipped without a problem.
    if (!option) continue;
    if (equals != std::string::npos) {
      settings.*option->field = arg.substr(equals + 1);
    } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
      settings.*option->field = args[++i];
    } else {
      // At the end, or followed by another flag: a value was forgotten.
      result.problems.push_back(missingValue(flag));
    }
  }
  return result;
}

Settings Settings::fromEnvironmentAndArgs(const std::vector<std::string>& args) {
  SettingsRead read = Settings::read(args);
  for (const auto& problem : read.problems) Log::e("Settings", problem);
  return std::move(read.settings);
}

Settings& Settings::current() {
  // Initialised on the first call with no arguments, so flags on the command line do not reach
  // these settings here.
  static Settings settings = fromEnvironmentAndArgs({});
  return settings;
}

}  // namespace vorlix

#pragma once
// Deployment settings. There is no configuration file: each setting has a
// built-in default and can be given as a command-line flag or as an
// environment variable (the flag wins). A flag takes its value either joined
// ("--ca-file=/x.pem") or as the next argument ("--ca-file /x.pem").
//
//   --directory-url     VORLIX_DIRECTORY_URL    directory-service address
//   --update-url        VORLIX_UPDATE_URL       update-service base address
//   --messaging-host    VORLIX_MESSAGING_HOST   messaging-service host (or host:port,
//                                               or a whole ws:// or wss:// address)
//   --messaging-probe-host VORLIX_MESSAGING_PROBE_HOST  name looked up before a
//                                               reconnection (empty: the messaging host)
//   --key-manager-url   VORLIX_KEY_MANAGER_URL  key-manager base for member lookups
//                                               (empty: the one the server names)
//   --ca-file           VORLIX_CA_FILE          extra trusted CA certificates (PEM)
//   --verbose           VORLIX_LOG=debug        debug log lines

#include <string>
#include <vector>

namespace vorlix {

struct SettingsRead;

struct Settings {
  std::string directoryUrl;  // empty: the built-in assets/server_list.txt
  std::string updateUrl;
  std::string messagingHost;
  std::string messagingProbeHost;
  std::string keyManagerUrl;
  std::string caFile;
  bool verbose = false;

  // Defaults, then the environment, then the arguments; arguments that
  // cannot be used are named in `problems`. Arguments the settings do not
  // know are left alone: they may be meant for the toolkit.
  [[nodiscard]] static SettingsRead read(const std::vector<std::string>& args);
  // The same, with every problem logged as an error.
  static Settings fromEnvironmentAndArgs(const std::vector<std::string>& args);

  // The settings of this run; set once at start-up, read everywhere.
  static Settings& current();
};

struct SettingsRead {
  Settings settings;
  std::vector<std::string> problems;
};

}  // namespace vorlix

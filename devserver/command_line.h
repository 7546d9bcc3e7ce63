#pragma once
// The command line of vorlix_devserver. Options with a value take it as
// "--name=value" or as the next argument ("--name value").

#include <filesystem>
#include <optional>
#include <string>

namespace vorlix::devserver {

inline constexpr const char* kUsage =
    "usage: vorlix_devserver [--data-dir=DIR] [--port=N] [--messaging-port=N] [--demo] "
    "[--name=TEXT] [--community=TEXT] [--app-revision=TEXT] [--verbose] [--help]";

struct Options {
  std::optional<std::filesystem::path> dataDir;
  int port = 0;
  int messagingPort = 0;
  bool demo = false;
  bool verbose = false;
  bool help = false;
  // Empty: the name the directory gives the server ("127.0.0.1:<port>/vorlix/"),
  // so that a client finds its connected server again in the directory.
  std::string name;
  std::string community = "Lokaler Server für Demos und Tests";
  std::string appRevision = VORLIX_VERSION;
};

struct ParsedArgs {
  std::optional<Options> options;
  std::string error;  // what is wrong with the command line, when options is empty
};

ParsedArgs parseArgs(int argc, const char* const* argv);

}  // namespace vorlix::devserver

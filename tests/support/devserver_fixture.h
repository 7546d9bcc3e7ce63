#pragma once
// Starts the local Vorlix server (vorlix_devserver) as a child process for a
// test: on free loopback ports, with a temporary data folder, reading the
// JSON line it prints at start. While it runs, Settings::current() points
// the client at it (CA file, directory, update service, key-manager base,
// messaging address);
// the earlier settings come back when it stops. Stopping sends SIGTERM.
//
//   DevServer::Options options;
//   options.demo = true;
//   vorlix::test::DevServer server(options);
//   entry.url = server.endpoint();

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "utils/settings.h"
#include "support/main_loop.h"

namespace vorlix::test {

class DevServer {
 public:
  struct Options {
    // Empty: $VORLIX_DEVSERVER, then devserver/vorlix_devserver of the build
    // tree that holds the test program.
    std::string program;
    // Seed the demo data; its secrets are in demo().
    bool demo = false;
    // Empty: a fresh temporary folder, removed when the fixture goes.
    std::optional<std::filesystem::path> dataDir;
    std::vector<std::string> extraArgs;
  };

  // Throws std::runtime_error (with the server's log) when it does not start.
  explicit DevServer(Options options);
  DevServer() : DevServer(Options{}) {}
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;

  // The JSON line: "endpoint", "serverName", "directory", "keyManager",
  // "keyManagerBase", "update", "messaging", "messagingPort", "caFile",
  // "dataDir", "publicKey" and with demo data "demo".
  [[nodiscard]] const nlohmann::json& info() const { return _info; }
  [[nodiscard]] std::string endpoint() const { return text("endpoint"); }
  [[nodiscard]] std::string directoryUrl() const { return text("directory"); }
  [[nodiscard]] std::string keyManagerUrl() const { return text("keyManager"); }
  [[nodiscard]] std::string keyManagerBase() const { return text("keyManagerBase"); }
  [[nodiscard]] std::string updateUrl() const { return text("update"); }
  [[nodiscard]] std::string messagingUrl() const { return text("messaging"); }
  [[nodiscard]] std::string caFile() const { return text("caFile"); }
  [[nodiscard]] std::filesystem::path dataDir() const { return text("dataDir"); }
  [[nodiscard]] const nlohmann::json& demo() const { return _info.at("demo"); }

  // What the server wrote to standard error so far.
  [[nodiscard]] std::string log() const;
  [[nodiscard]] pid_t pid() const { return _pid; }
  [[nodiscard]] bool running() const { return _pid > 0; }

  // SIGTERM, then waits up to 10 s (SIGKILL after that). The exit status:
  // 0 after a clean stop, -1 when it had to be killed or was not running.
  int stop();

 private:
  [[nodiscard]] std::string text(const char* key) const;
  void restoreSettings();

  std::unique_ptr<TempDir> _root;
  std::filesystem::path _logFile;
  pid_t _pid = -1;
  int _stdout = -1;
  nlohmann::json _info;
  std::optional<Settings> _savedSettings;
};

}  // namespace vorlix::test

// vorlix_devserver: the local Vorlix server for demos and tests.
//
//   vorlix_devserver [--data-dir=DIR] [--port=N] [--messaging-port=N] [--demo]
//                    [--name=TEXT] [--community=TEXT] [--app-revision=TEXT] [--verbose]
//                    [--help]
//
// Every option with a value also takes it as the next argument.
//
// Serves over HTTPS on 127.0.0.1 (ports 0 or missing: free ones): the voting
// server endpoint, the directory service, the key manager and the update
// index; and the messaging WebSocket on its own port. At start it prints one
// JSON line with every address and the CA file to standard output; log lines
// go to standard error. SIGTERM or SIGINT stop it.

#include <glib-unix.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "database.h"
#include "demo_seed.h"
#include "directory_service.h"
#include "key_manager.h"
#include "messaging.h"
#include "server_identity.h"
#include "tls_material.h"
#include "update_index.h"
#include "utils/log.h"
#include "voting_endpoint.h"

namespace fs = std::filesystem;
using namespace vorlix;
using namespace vorlix::devserver;

namespace {

// Tag under which this file's log lines appear.
constexpr const char* kTag = "DevServer";

// Quits the main loop so run can go on to tear down; the source is kept (G_SOURCE_CONTINUE)
// because run removes both signal sources by id itself once the loop has returned.
gboolean onStopSignal(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

// Reads the port the server is actually bound to from its first listening URI, which is how a
// requested port 0 becomes the free port the system picked; gives -1 when there is no URI. The URI
// list and each GUri are released here.
int portOf(SoupServer* server) {
  GSList* uris = soup_server_get_uris(server);
  int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return port;
}

// Builds everything in order, since each step uses the one before: data folder, database,
// identity, TLS files, HTTPS server, the services attached to it, messaging, then the JSON line.
// It then blocks in the main loop until a stop signal arrives. Setup errors are thrown, and main
// turns them into exit code 1.
int run(const Options& options) {
  // Without --data-dir the data lives in a fresh temporary folder that is deleted once the server
  // has stopped.
  bool temporary = !options.dataDir;
  fs::path dataDir;
  if (temporary) {
    GError* error = nullptr;
    // GLib makes the folder in the system temporary directory, replacing the XXXXXX with random
    // characters.
    gchar* made = g_dir_make_tmp("vorlix-devserver-XXXXXX", &error);
    if (!made) {
      std::cerr << "cannot make a data folder: " << (error ? error->message : "") << "\n";
      g_clear_error(&error);
      return 1;
    }
    dataDir = made;
    g_free(made);
  } else {
    dataDir = *options.dataDir;
    // An existing folder is accepted; a failure throws filesystem_error, which main reports.
    fs::create_directories(dataDir);
  }
  // Made absolute so the paths derived from it and printed in the JSON line do not depend on the
  // working directory.
  dataDir = fs::absolute(dataDir);

  int status = 0;
  {
    Database db(dataDir / "vorlix-devserver.sqlite");
    ServerIdentity identity = ServerIdentity::loadOrCreate(db);
    std::string error;
    // Yields the certificate, key and CA file paths, or an empty result with the error text filled
    // in.
    auto tls = ensureTlsMaterial(dataDir, error);
    if (!tls) throw std::runtime_error(error);

    GError* gerror = nullptr;
    GTlsCertificate* certificate =
        g_tls_certificate_new_from_files(tls->certFile.c_str(), tls->keyFile.c_str(), &gerror);
    if (!certificate) {
      std::string message = gerror ? gerror->message : "unknown error";
      g_clear_error(&gerror);
      throw std::runtime_error("cannot load the TLS certificate: " + message);
    }
    // The server holds its own reference to the certificate through the property, so ours is
    // dropped right after.
    SoupServer* https = soup_server_new("tls-certificate", certificate, "server-header",
                                        "vorlix-devserver", nullptr);
    g_object_unref(certificate);
    if (!soup_server_listen_local(https, static_cast<guint>(options.port),
                                  static_cast<SoupServerListenOptions>(
                                      SOUP_SERVER_LISTEN_IPV4_ONLY | SOUP_SERVER_LISTEN_HTTPS),
                                  &gerror)) {
      std::string message = gerror ? gerror->message : "unknown error";
      g_clear_error(&gerror);
      g_object_unref(https);
      throw std::runtime_error("cannot listen: " + message);
    }
    const std::string port = std::to_string(portOf(https));
    const std::string base = "https://127.0.0.1:" + port + "/";
    const std::string serverName = "127.0.0.1:" + port + "/vorlix/";
    const std::string keyManagerUrl = base + "key-manager/";

    // The directory names servers by the host part of their address; clients
    // tell servers apart by address and name, so both carry the same text.
    const std::string detailsName = options.name.empty() ? serverName : options.name;
    // ctx holds references to db and identity, and the endpoint and messaging service hold ctx by
    // reference, so all of them must stay in this scope with ctx declared before its users.
    ServerContext ctx{db, identity, detailsName, options.community, keyManagerUrl};
    VotingEndpoint endpoint(ctx);
    endpoint.attach(https, "/vorlix");
    DirectoryService directory(serverName, options.community, keyManagerUrl);
    directory.attach(https, "/directory");
    KeyManager keyManager(db, keyManagerUrl, "https://localhost:" + port + "/key-manager/");
    keyManager.attach(https);
    UpdateIndex updateIndex(options.appRevision);
    updateIndex.attach(https);
    MessagingService messaging(ctx);
    if (!messaging.listen(options.messagingPort, error)) {
      soup_server_disconnect(https);
      g_object_unref(https);
      throw std::runtime_error("cannot listen for messaging: " + error);
    }

    // ordered_json keeps the keys in the order written here when dumped.
    nlohmann::ordered_json info{
        {"endpoint", base + "vorlix/"},
        {"serverName", serverName},
        {"directory", base + "directory/"},
        {"keyManager", keyManagerUrl},
        {"keyManagerBase", base},
        {"update", base},
        {"messaging", "ws://127.0.0.1:" + std::to_string(messaging.port()) + "/"},
        {"messagingHost", "127.0.0.1:" + std::to_string(messaging.port())},
        {"messagingPort", messaging.port()},
        {"caFile", tls->caFile.string()},
        {"dataDir", dataDir.string()},
        {"publicKey", identity.publicKeyConcat()},
    };
    std::optional<nlohmann::ordered_json> demo;
    // Demo data is seeded only with --demo, after both servers listen, and its result is embedded
    // under "demo".
    if (options.demo) {
      demo = seedDemo(ctx, dataDir);
      info["demo"] = *demo;
    }
    // The JSON comes first and alone on its line; endl flushes it so a parent reading the pipe
    // sees it at once. The demo description follows as later output.
    std::cout << info.dump() << std::endl;
    if (demo) std::cout << describeDemo(*demo, base + "vorlix/") << std::endl;
    Log::i(kTag, "serving " + base + " and messaging on port " + std::to_string(messaging.port()));

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // GLib delivers these signals through the main loop, so onStopSignal runs as an ordinary
    // callback rather than inside a signal handler.
    guint term = g_unix_signal_add(SIGTERM, onStopSignal, loop);
    guint interrupt = g_unix_signal_add(SIGINT, onStopSignal, loop);
    g_main_loop_run(loop);
    g_source_remove(term);
    g_source_remove(interrupt);
    g_main_loop_unref(loop);
    Log::i(kTag, "stopping");
    // Stops listening before the last reference goes; the other services are destroyed when the
    // scope closes.
    soup_server_disconnect(https);
    g_object_unref(https);
  }
  if (temporary) {
    std::error_code ignored;
    // The error_code overload reports a failure there instead of throwing, and that result is
    // ignored.
    fs::remove_all(dataDir, ignored);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Files and folders created from here on, such as the database and TLS files, get no group or
  // other permissions.
  umask(077);
  // A write to a socket the peer has closed then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  ParsedArgs parsed = parseArgs(argc, argv);
  if (!parsed.options) {
    // Bad arguments exit with 2 and print the usage; --help exits with 0 before any logging or
    // setup.
    std::cerr << "vorlix_devserver: " << parsed.error << "\n" << kUsage << "\n";
    return 2;
  }
  const Options& options = *parsed.options;
  if (options.help) {
    std::cout << kUsage << "\n";
    return 0;
  }
  Log::setDebugEnabled(options.verbose);
  // Log lines go to standard error so standard output carries only the JSON line and the demo
  // text.
  Log::setSink([](const std::string& line) { std::cerr << line << "\n"; });
  // Anything run throws ends the process with exit code 1 and its message.
  try {
    return run(options);
  } catch (const std::exception& error) {
    std::cerr << "vorlix_devserver: " << error.what() << "\n";
    return 1;
  }
}

// The server's command line: values as "--name=value" or as the next
// argument; a faulty line gives a message and the usage line.

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "peer.h"

namespace vorlix::test {
namespace {

// Outcome of one server run. exitStatus stays -1 when the spawn fails or the process ends by a
// signal instead of a normal exit.
struct ProgramRun {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

// Runs the server with the arguments; a server that starts after all is
// stopped after ten seconds (exit status 124).
ProgramRun runServer(const std::vector<std::string>& args) {
  // G_SPAWN_SEARCH_PATH finds "timeout" on PATH, so argv reads: timeout 10 <server> followed by
  // the test's arguments.
  std::vector<std::string> all{"timeout", "10", VORLIX_DEVSERVER_PATH};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // g_spawn_sync needs a null-terminated char* array. The pointers come from the strings in all,
  // so all must outlive the call.
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  ProgramRun run;
  if (g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                   &status, &error)) {
    // WEXITSTATUS is only meaningful after a normal exit. A killed process keeps -1, which then
    // fails the status checks.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = out ? out : "";
    run.err = err ? err : "";
  } else {
    // A failed spawn is recorded as a non-fatal failure, and the default run is returned.
    ADD_FAILURE() << (error ? error->message : "spawn failed");
    g_clear_error(&error);
  }
  // g_free accepts null, so both buffers are freed on either path.
  g_free(out);
  g_free(err);
  return run;
}

TEST(DevServerCommandLine, FaultyArgumentsGiveAMessageAndTheUsage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Cases cover a missing value (no next argument, an empty part after "=", or another option in
  // the value's place), a non-numeric or out-of-range port, a value given to --demo, and unknown
  // names. "--data" is refused although it begins "--data-dir".
  const Case cases[] = {
      {{"--data-dir"}, "option --data-dir needs a value"},
      {{"--demo", "--port"}, "option --port needs a value"},
      {{"--name", "--demo"}, "option --name needs a value"},
      {{"--data-dir="}, "option --data-dir needs a value"},
      {{"--port", "http"}, "option --port needs a port number"},
      {{"--messaging-port=70000"}, "option --messaging-port needs a port number"},
      {{"--demo=yes"}, "option --demo takes no value"},
      {{"--data"}, "unknown option: --data"},
      {{"data"}, "unknown option: data"},
  };
  for (const auto& c : cases) {
    ProgramRun run = runServer(c.args);
    // Status 2 marks these usage errors. The first argument and stderr label a failing case.
    EXPECT_EQ(run.exitStatus, 2) << c.args[0] << ": " << run.err;
    EXPECT_NE(run.err.find("vorlix_devserver: " + c.message), std::string::npos)
        << c.args[0] << ": " << run.err;
    EXPECT_NE(run.err.find("usage: vorlix_devserver"), std::string::npos) << run.err;
  }
  // --help is no error: status 0, and the usage line goes to stdout, not stderr.
  ProgramRun help = runServer({"--help"});
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_TRUE(help.out.starts_with("usage: vorlix_devserver")) << help.out;
}

TEST(DevServerCommandLine, ValuesAlsoComeAsTheNextArgument) {
  TempDir data;
  DevServer::Options options = serverOptions();
  // Given after the fixture's own "--data-dir=…", the separate form wins.
  options.extraArgs = {"--data-dir", data.path().string(), "--port",      "0",
                       "--name",     "Prüfserver",         "--community", "Gemeinde am See"};
  DevServer server(options);
  // The reported folder is the absolute form of the later, separate --data-dir value.
  EXPECT_EQ(server.dataDir(), std::filesystem::absolute(data.path()));
  Peer peer(server);
  // An unsigned details request reads back the name and community exactly, including non-ASCII
  // text and spaces.
  ServerResponse details = peer.send(Map{{"Message-Type", "server-details-request"}});
  ASSERT_EQ(details.statusCode, 200) << describe(details);
  const Map& serverData = details.map().get("Server-Data").asMap();
  EXPECT_EQ(serverData.get("name").asString(), "Prüfserver");
  EXPECT_EQ(serverData.get("community").asString(), "Gemeinde am See");
}

}  // namespace
}  // namespace vorlix::test

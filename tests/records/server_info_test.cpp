// The server's details, its group list and the server directory, read from
// answers of a local test server.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "async/run_sync.h"
#include "embed/assets.h"
#include "utils/settings.h"
#include "objects/voting_server.h"
#include "records/records_helpers.h"
#include "support/main_loop.h"
#include "support/tls_test_server.h"
#include "support/vectors.h"

namespace vorlix {
namespace {

using test::TestRequest;
using test::TlsTestServer;

// The concatenated public keys of "server" in keys.json, which a complete details answer must
// carry.
std::string serverKeys() {
  return test::loadVector("keys.json")["server"]["public_keys_concat"].get<std::string>();
}

class ServerInfo : public ::testing::Test {
 protected:
  // The body comes first, and the status defaults to 200.
  void serve(std::string body, int status = 200) {
    _server =
        test::startAnsweringServer([status, body] { return std::pair(status, body); }, server);
  }
  // The whole Settings object is saved because the tests change both the CA file and the directory
  // URL.
  void SetUp() override { _saved = Settings::current(); }
  void TearDown() override {
    Settings::current() = _saved;
    // Undoes the asset directory that the directory tests set.
    Assets::setDirectory({});
  }
  [[nodiscard]] const std::vector<TestRequest>& received() const { return _server->requests(); }
  // An address on the current test server, used as a directory URL.
  [[nodiscard]] std::string url(const std::string& path) const { return _server->url(path); }

  VotingServer server;
  Account account = test::vectorAccount("alice", "p0001-7");

 private:
  std::unique_ptr<TlsTestServer> _server;
  Settings _saved;
};

TEST_F(ServerInfo, DetailsAnswersAndTheirErrors) {
  const std::string keys = serverKeys();
  // Each answer either names the error it must cause or leaves the details to be taken.
  const struct {
    const char* name;
    std::string body;
    const char* error;  // nullptr: details taken
  } cases[] = {
      {"no public key", "Server-Data:\n  name: A\n", "Missing PublicKey"},
      {"no server data", "Public-Key: " + keys + "\n", "Wrong Server, can not talk with him"},
      {"key text not Base64", "Public-Key: '%%%'\nServer-Data:\n  name: A\n",
       "Can not create Public Keys"},
      {"key too short", "Public-Key: QUJD\nServer-Data:\n  name: A\n",
       "Can not create Public Keys"},
      {"server data no map", "Public-Key: " + keys + "\nServer-Data: [1]\n",
       "Wrong Server Response!"},
      {"a group no map", "Public-Key: " + keys + "\nServer-Data: {}\nGroups: [x]\n",
       "Wrong Server Response!"},
      {"complete", "Public-Key: '  " + keys + "  '\nServer-Data: {}\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.body);
    // A copy made after serve() has the test server's url, and each case starts from it with no
    // keys.
    VotingServer fresh = server;
    ServerResponse response = runSync(fresh.getServerInfo(nullptr));
    if (c.error) {
      ASSERT_TRUE(response.hasError());
      EXPECT_NE(response.errorMessage()->find(c.error), std::string::npos)
          << *response.errorMessage();
      EXPECT_FALSE(fresh.applyServerInfo(response));
      // After a refused answer, no key text is stored.
      EXPECT_FALSE(fresh.publicKeyConcatB64.has_value());
    } else {
      EXPECT_FALSE(response.hasError()) << response.errorMessage().value_or("");
      ASSERT_TRUE(fresh.applyServerInfo(response));
      // The surrounding spaces of the key text in the "complete" case are trimmed away.
      EXPECT_EQ(fresh.publicKeyConcatB64, keys);
      EXPECT_TRUE(fresh.publicKeyX && fresh.publicKeyEd);
      // Empty server data leaves the name as "NoNameDefined", the community empty and no key
      // manager.
      EXPECT_EQ(fresh.name, "NoNameDefined");
      EXPECT_EQ(fresh.community, "");
      EXPECT_FALSE(fresh.keyManager.has_value());
    }
  }
}

TEST_F(ServerInfo, DetailsErrorsKeepTheStatus) {
  // Callers must look at the error: the status alone would read as success.
  serve("Public-Key: " + serverKeys() + "\n");
  // An answer with keys but without server data is enough to produce the error.
  ServerResponse response = runSync(server.getServerInfo(nullptr));
  EXPECT_EQ(response.statusCode, 200);
  EXPECT_EQ(response.errorMessage(), "[ERROR]: Wrong Server, can not talk with him");
}

TEST_F(ServerInfo, DetailsRefillNameKeyManagerAndGroups) {
  serve("Public-Key: " + serverKeys() +
        "\nServer-Data:\n  name: Neu\n  community: Verein\n  key_manager: https://km/\n"
        "Groups:\n  - id: g1\n    name: Vorstand\n    administrable: true\n  - id: g2\n");
  // The preset group has to disappear, because the answer's groups replace the list.
  server.groups = {Group{"old", "Alt", false}};
  ServerResponse response = runSync(server.getServerInfo(&account));
  ASSERT_TRUE(server.applyServerInfo(response)) << response.errorMessage().value_or("");
  EXPECT_EQ(server.name, "Neu");
  EXPECT_EQ(server.community, "Verein");
  EXPECT_EQ(server.keyManager, "https://km/");
  // A group without a name gets "n.a.", and one without administrable is not administrable.
  EXPECT_EQ(server.groups, (std::vector<Group>{{"g1", "Vorstand", true}, {"g2", "n.a.", false}}));
  // With an account the request is signed by it.
  ASSERT_EQ(received().size(), 1u);
  EXPECT_TRUE(received()[0].body.starts_with("Signature: ")) << received()[0].body;
  EXPECT_NE(received()[0].body.find("server-details-request"), std::string::npos);
}

// administrable: 1 counts as true. A missing "Groups", or one that is not a list, is applied as an
// empty list without error. A group of the wrong kind is an error and keeps the groups as they
// were.
TEST_F(ServerInfo, GroupListAndLookUp) {
  const struct {
    const char* name;
    std::string body;
    std::vector<Group> groups;
    bool error;
  } cases[] = {
      {"two groups",
       "Groups:\n  - id: a\n  - id: b\n    name: B\n    administrable: 1\n",
       {{"a", "n.a.", false}, {"b", "B", true}},
       false},
      {"no groups", "Other: 1\n", {}, false},
      {"groups no list", "Groups: text\n", {}, false},
      {"a group of the wrong kind", "Groups:\n  - id: [1]\n", {{"keep", "K", false}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.body);
    server.groups = {Group{"keep", "K", false}};
    // The second argument adds "Include-Admin-Info: true" to the request.
    ServerResponse response = runSync(server.sGroupListRequest(&account, true));
    EXPECT_EQ(response.hasError(), c.error) << response.errorMessage().value_or("");
    EXPECT_EQ(server.applyGroupList(response), !c.error);
    EXPECT_EQ(server.groups, c.groups);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_NE(received()[0].body.find("Include-Admin-Info: true"), std::string::npos)
        << received()[0].body;
  }
  // An empty id and an unknown id both find nothing.
  EXPECT_EQ(server.getGroupById(""), std::nullopt);
  EXPECT_EQ(server.getGroupById("missing"), std::nullopt);
  EXPECT_EQ(server.getGroupById("keep"), (Group{"keep", "K", false}));
}

TEST_F(ServerInfo, DirectoryEntries) {
  // The first entry has a name, the second has none, and the third is plain text instead of a map.
  serve(
      "Server-List:\n"
      "  - name: a.example/vorlix/\n    description: Erster\n    key_manager: https://km/\n"
      "  - description: ohne Namen\n"
      "  - text\n");
  // The built-in file names the service; the setting, when given, wins.
  test::TempDir assets;
  // The asset file is JSON whose "URL" points at this test server.
  std::ofstream(assets.path() / "server_list.txt") << R"({"URL": ")" + url("/directory") + R"("})";
  Assets::setDirectory(assets.path());
  // The setting is cleared so that the asset file decides where the list comes from.
  Settings::current().directoryUrl.clear();
  ServerDirectory viaFile = runSync(VotingServer::createServerListFromAssetUrl());
  EXPECT_EQ(viaFile.servers.size(), 2u);
  // With the file gone, the setting alone has to find the service.
  std::filesystem::remove(assets.path() / "server_list.txt");
  Settings::current().directoryUrl = url("/directory");
  ServerDirectory directory = runSync(VotingServer::createServerListFromAssetUrl());
  EXPECT_FALSE(directory.error.has_value()) << *directory.error;
  ASSERT_EQ(directory.servers.size(), 2u) << "the entry that is no map is left out";
  const VotingServer& first = directory.servers[0];
  EXPECT_EQ(first.url, "https://a.example/vorlix/");
  EXPECT_EQ(first.name, "a.example/vorlix/");
  EXPECT_EQ(first.community, "Erster");
  EXPECT_EQ(first.keyManager, "https://km/");
  EXPECT_TRUE(first.fromServerList);
  EXPECT_EQ(directory.servers[1].name, "NoNameDefined");
  EXPECT_FALSE(directory.servers[1].keyManager.has_value());
}

TEST_F(ServerInfo, DirectoryFailuresGiveAnEmptyListAndAReason) {
  test::TempDir assets;
  const struct {
    const char* name;
    // An empty string means no asset file is written.
    const char* assetFile;  // nullptr: the setting names the service
    std::string answer;
    int status;
    const char* reason;
  } cases[] = {
      {"no asset file", "", "", 200, "kann nicht gelesen werden"},
      {"asset file not JSON", "URL: x", "", 200, "kein JSON-Objekt"},
      {"asset URL no text", R"({"URL": 5})", "", 200, "ist kein Text"},
      {"service error", nullptr, "kaputt", 500, "Die Serverliste konnte nicht geladen werden: "},
      {"no server list", nullptr, "Other: 1\n", 200, "\"Server-List\" fehlt"},
      {"server list no list", nullptr, "Server-List: 3\n", 200, "\"Server-List\" fehlt"},
  };
  Assets::setDirectory(assets.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.answer, c.status);
    // Each case starts with no file and no setting, so nothing is left over from the case before
    // it.
    std::filesystem::remove(assets.path() / "server_list.txt");
    Settings::current().directoryUrl.clear();
    if (!c.assetFile) {
      Settings::current().directoryUrl = url("/d");
    } else if (*c.assetFile) {
      std::ofstream(assets.path() / "server_list.txt") << c.assetFile;
    }
    ServerDirectory directory = runSync(VotingServer::createServerListFromAssetUrl());
    EXPECT_TRUE(directory.servers.empty());
    ASSERT_TRUE(directory.error.has_value());
    EXPECT_NE(directory.error->find(c.reason), std::string::npos) << *directory.error;
  }
}

}  // namespace
}  // namespace vorlix

// Start, addresses, TLS, identity and the framing of signed requests and
// answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "peer.h"
#include "support/vectors.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix::test {
namespace {

// Reads the whole file into a string; a file that cannot be opened gives an empty string.
std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// While the server runs, Settings::current().caFile points at the server's absolute CA file.
// stop() must return exit code 0 and put the earlier setting back.
TEST(DevServerStart, PrintsItsAddressesTrustsItsCaAndStopsCleanly) {
  const std::string before = Settings::current().caFile;
  DevServer server(serverOptions());
  EXPECT_TRUE(server.endpoint().starts_with("https://127.0.0.1:")) << server.endpoint();
  EXPECT_TRUE(server.messagingUrl().starts_with("ws://127.0.0.1:"));
  EXPECT_TRUE(server.info()["serverName"].get<std::string>().ends_with("/vorlix/"));
  EXPECT_EQ("https://" + server.info()["serverName"].get<std::string>(), server.endpoint());
  EXPECT_TRUE(std::filesystem::path(server.caFile()).is_absolute());
  EXPECT_NE(fileText(server.caFile()).find("BEGIN CERTIFICATE"), std::string::npos);
  EXPECT_EQ(Settings::current().caFile, server.caFile());

  Peer peer(server);
  // An unsigned details request returns the server's public key and, under Server-Data, the key
  // manager URL that the server reports.
  ServerResponse details = peer.send(Map{{"Message-Type", "server-details-request"}});
  ASSERT_EQ(details.statusCode, 200) << describe(details);
  EXPECT_EQ(details.map().get("Public-Key").asString(), server.info()["publicKey"]);
  const Map& data = details.map().get("Server-Data").asMap();
  EXPECT_EQ(data.get("key_manager").asString(), server.keyManagerUrl());
  EXPECT_FALSE(data.get("name").asString().empty());

  EXPECT_EQ(server.stop(), 0) << server.log();
  EXPECT_EQ(Settings::current().caFile, before);
}

TEST(DevServerStart, WithoutItsCaTheConnectionIsRefused) {
  DevServer server(serverOptions());
  Peer peer(server);
  // Clearing the CA after start makes the TLS connection fail; the client then reports status 800
  // instead of an HTTP status.
  Settings::current().caFile.clear();
  ServerResponse response = peer.send(Map{{"Message-Type", "server-details-request"}});
  EXPECT_EQ(response.statusCode, 800) << describe(response);
}

// The inner scope stops the first server before the second one starts on the same data folder,
// which must reuse the keys and certificate stored there.
TEST(DevServerStart, KeepsItsKeysAndCertificateInItsDataFolder) {
  TempDir data;
  std::string key, ca;
  {
    DevServer first(serverOptions(false, data.path()));
    key = first.info()["publicKey"];
    ca = fileText(first.caFile());
  }
  DevServer second(serverOptions(false, data.path()));
  EXPECT_EQ(second.info()["publicKey"], key);
  EXPECT_EQ(fileText(second.caFile()), ca);
}

TEST(DevServerStart, AnswersToSignedRequestsAreSignedWithTheServerKey) {
  DevServer server(serverOptions());
  Peer peer(server);
  Account stranger = Peer::account();
  Map details{{"Message-Type", "server-details-request"}, {"Include-Events", true}};
  // The client checks the answer against the key the details gave.
  ServerResponse checked = peer.send(details, stranger);
  ASSERT_EQ(checked.statusCode, 200) << describe(checked);
  ASSERT_TRUE(checked.body->starts_with("Signature: '"));
  std::string body = *checked.body;
  std::string signedText = body.substr(body.find('\n') + 1);
  // 12 is the length of "Signature: '". The signature runs from there to the next single quote.
  std::string signature = body.substr(12, body.find('\'', 12) - 12);
  EXPECT_TRUE(MyEcCrypt::verifySignature(signedText, signature, *peer.server.publicKeyEd));
  EXPECT_FALSE(signedText.ends_with("\n"));

  // The same answer does not pass for a server whose key is another one.
  peer.server.publicKeyEd = Peer::account().publicKeyEd();
  EXPECT_NE(peer.send(details, stranger).statusCode, 200);
}

// Texts signed by an independent implementation: the server accepts the
// signature (and then refuses the unknown sender), and refuses any change.
TEST(DevServerStart, ChecksSignaturesOfIndependentlySignedRequests) {
  DevServer server(serverOptions());
  Peer peer(server);
  // Vector texts that carry no signature only need to avoid 401. Signed ones must get past the
  // signature check (neither 401 nor 400), even though the sender is unknown.
  for (const auto& vector : loadVector("signed-requests.json")) {
    std::string text = vector["text"];
    if (!text.starts_with("Signature")) {
      EXPECT_NE(peer.post(text).statusCode, 401) << text;
      continue;
    }
    ServerResponse genuine = peer.post(text);
    EXPECT_NE(genuine.statusCode, 401) << describe(genuine);
    EXPECT_NE(genuine.statusCode, 400) << describe(genuine);

    // One letter of the message type changed: the signature no longer fits.
    std::string changed = text;
    // lineEnd is the second newline, so lineEnd - 1 is the last character of the second line.
    // Swapping it between 'x' and 'y' guarantees a change; for example "ballot" becomes "ballox".
    size_t lineEnd = changed.find('\n', changed.find('\n') + 1);
    changed[lineEnd - 1] = changed[lineEnd - 1] == 'x' ? 'y' : 'x';
    ServerResponse forged = peer.post(changed);
    EXPECT_EQ(forged.statusCode, 401) << describe(forged);
    // An added trailing newline also breaks the signature, so the signed text must be matched byte
    // for byte.
    EXPECT_EQ(peer.post(text + "\n").statusCode, 401);
  }
}

TEST(DevServerStart, RefusesUnsignedAdministrativeRequestsAndUnknownTypes) {
  DevServer server(serverOptions());
  Peer peer(server);
  struct Case {
    std::string body;
    int status;
  };
  // An unsigned ballot or multi-registration gets 401. An unknown or missing Message-Type, or text
  // that is not YAML, gets 400. A signature that is well formed but false gets 401.
  const Case cases[] = {
      {"Message-Type: ballot\nEvent-Id: g/1\n", 401},
      {"Message-Type: multi-registration\nEvent-Id: g/1\nCount: 3\n", 401},
      {"Message-Type: no-such-message\n", 400},
      {"Event-Id: g/1\n", 400},
      {"not yaml: [", 400},
      {"Signature: 'AAAA'\nMessage-Type: ballot\nFrom: x\nPublic-Key: AAAA\n", 401},
  };
  for (const auto& c : cases) {
    ServerResponse response = peer.post(c.body);
    EXPECT_EQ(response.statusCode, c.status) << c.body << " -> " << describe(response);
  }
}

}  // namespace
}  // namespace vorlix::test

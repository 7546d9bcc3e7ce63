/*
 * Tests that serverRequestSigned uses a 2xx answer only when its first line is a valid signature,
 * by the voting server's known key, over the rest of the text. Any other 2xx answer gives
 * kUnverifiedStatus, kUnverifiedMessage and an empty map. When the server's key is not known yet,
 * an unsigned answer is used as it is. Error statuses pass through unchecked, and every case also
 * confirms that the server received alice's signed request.
 */
#include <gtest/gtest.h>

#include <string>

#include "async/run_sync.h"
#include "exchange/http_controller.h"
#include "exchange/exchange_helpers.h"
#include "support/tls_test_server.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix {
namespace {

using test::TestRequest;
using test::TestResponse;
using test::vectorAccount;

// No line break at the end; signedBy adds the signature line in the same form that requests use.
const std::string kAnswer = "Message-Type: server-details\nName: Testserver";

std::string signedBy(const Account& signer, const std::string& text) {
  return "Signature: '" + MyEcCrypt::createSignatureString(text, *signer.keyPairEd) + "'\n" + text;
}

struct AnswerCase {
  const char* name;
  std::string body;
  bool serverKeyKnown;
  bool used;
};

TEST(SignedAnswer, IsUsedOnlyWhenTheServersSignatureVerifies) {
  Account alice = vectorAccount("alice", "p0001-4");
  // Keys for the server side, with no user id.
  Account serverKeys = vectorAccount("server", std::nullopt);
  std::string good = signedBy(serverKeys, kAnswer);
  std::string tampered = good;
  // "Testserver" is 10 characters and is replaced with an 11-character name, so the text no longer
  // matches what was signed.
  tampered.replace(tampered.find("Testserver"), 10, "Fremdserver");
  // The cases cover a signature line that is not the first line, a value that is not Base64 of 64
  // bytes, and the unverified path taken when no server key is set.
  const AnswerCase cases[] = {
      {"signed by the server", good, true, true},
      {"text changed after signing", tampered, true, false},
      {"signed by someone else", signedBy(alice, kAnswer), true, false},
      {"no signature line", kAnswer + "\nSignature: 'x'", true, false},
      {"signature not Base64 of 64 bytes", "Signature: 'abc'\n" + kAnswer, true, false},
      {"server key not yet known", kAnswer, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case; the handler holds c by reference, which is valid because the
    // server is destroyed at the end of the same pass.
    test::TlsTestServer server([&](const TestRequest&) {
      TestResponse response;
      response.body = c.body;
      return response;
    });
    test::ScopedCaFile trust(server.caFile());
    VotingServer votingServer;
    votingServer.url = server.url();
    // Only cases with a known key give the voting server a publicKeyEd to check against.
    if (c.serverKeyKnown) votingServer.publicKeyEd = serverKeys.keyPairEd->publicKey;

    ServerResponse response = runSync(HttpController().serverRequestSigned(
        alice, Map{{"Message-Type", "server-details-request"}}, votingServer));

    if (c.used) {
      EXPECT_EQ(response.statusCode, 200);
      EXPECT_FALSE(response.hasError());
      EXPECT_EQ(response.map().get("Name"), Value("Testserver"));
    } else {
      // A rejected answer keeps none of its content: the map stays empty.
      EXPECT_EQ(response.statusCode, HttpController::kUnverifiedStatus);
      EXPECT_EQ(response.errorMessage(),
                std::string("[ERROR]: ") + HttpController::kUnverifiedMessage);
      EXPECT_TRUE(response.map().empty());
    }

    // What the server received is alice's signed request.
    ASSERT_EQ(server.requests().size(), 1u);
    const std::string& request = server.requests()[0].body;
    // The request is recorded even when the answer is rejected.
    EXPECT_EQ(response.request, request);
    auto lineBreak = request.find('\n');
    // The same arithmetic as for requests: a start of 12 and a length of lineBreak - 13 leave the
    // value between the quotes.
    std::string signature = request.substr(12, lineBreak - 13);
    EXPECT_TRUE(MyEcCrypt::verifySignature(request.substr(lineBreak + 1), signature,
                                           alice.keyPairEd->publicKey));
  }
}

// Error answers are not signed; they keep their status and message.
TEST(SignedAnswer, ErrorStatusIsNotChecked) {
  // The error answer carries no signature, yet the message keeps the standard phrase and the body.
  test::TlsTestServer server([](const TestRequest&) {
    TestResponse response;
    response.status = 403;
    response.body = "nicht erlaubt";
    return response;
  });
  test::ScopedCaFile trust(server.caFile());
  VotingServer votingServer;
  votingServer.url = server.url();
  votingServer.publicKeyEd = vectorAccount("server", std::nullopt).keyPairEd->publicKey;
  ServerResponse response = runSync(HttpController().serverRequestSigned(
      vectorAccount("alice", "p1"), Map{{"Message-Type", "x"}}, votingServer));
  EXPECT_EQ(response.statusCode, 403);
  EXPECT_EQ(response.errorMessage(), "[ERROR]: Forbidden : nicht erlaubt");
}

}  // namespace
}  // namespace vorlix

/*
 * Tests how HttpController turns a Map and an Account into request text. createServerRequest
 * writes a "Signature: '...'" line followed by YAML carrying From and Public-Key;
 * createUnsignedRequest writes plain YAML with From only when an account is given; both return ""
 * when they cannot build a text. Vectors from signed-requests.json fix the exact bytes, and the
 * other tests check field order, what the signature covers, keyless accounts, and that non-UTF-8
 * text stops every way of sending before anything goes out.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "async/run_sync.h"
#include "exchange/exchange_helpers.h"
#include "exchange/http_controller.h"
#include "support/log_capture.h"
#include "support/tls_test_server.h"
#include "support/vectors.h"
#include "utils/crypt/my_ec_crypt.h"

namespace vorlix {
namespace {

using test::vectorAccount;

// The vector file must hold exactly four entries. A null "signer" selects the unsigned form.
// Equality includes the signature line, so signing the same text with the same key must give the
// same bytes each time.
TEST(RequestText, MatchesTheIndependentVectorsByteForByte) {
  auto vectors = test::loadOrderedVector("signed-requests.json");
  ASSERT_EQ(vectors.size(), 4u);
  HttpController controller;
  for (const auto& vector : vectors) {
    std::string userId = vector.at("user_id").get<std::string>();
    // The message JSON in the trace shows which vector failed.
    SCOPED_TRACE(vector.at("message").dump());
    Map message = test::jsonToValue(vector.at("message")).asMap();
    // Each vector brings its own user id for the sender field.
    Account alice = vectorAccount("alice", userId);
    std::string text = vector.at("signer").is_null()
                           ? controller.createUnsignedRequest(message, &alice)
                           : controller.createServerRequest(alice, message);
    EXPECT_EQ(text, vector.at("text").get<std::string>());
  }
}

// The signature line covers exactly the bytes after the first line break.
TEST(RequestText, SignedTextHasFieldsInOrderAndVerifies) {
  // The message has two fields, so any other field in the signed text comes from the sender's
  // account.
  Account alice = vectorAccount("alice", "p0001-4");
  Map message{{"Message-Type", "server-details-request"}, {"Text", "hallo"}};
  std::string text = HttpController().createServerRequest(alice, message);

  // The first line break ends the signature line; everything after it is the signed text.
  auto lineBreak = text.find('\n');
  ASSERT_NE(lineBreak, std::string::npos);
  std::string firstLine = text.substr(0, lineBreak);
  std::string signedText = text.substr(lineBreak + 1);
  ASSERT_TRUE(firstLine.starts_with("Signature: '") && firstLine.ends_with("'"));
  // "Signature: '" is 12 characters and the closing quote is one more, so substr(12, size - 13)
  // leaves the value. For example, "Signature: 'AB'" has size 15 and gives substr(12, 2) = "AB".
  std::string signature = firstLine.substr(12, firstLine.size() - 13);
  // The message fields keep their order, then From and Public-Key are appended, with no line break
  // after the key.
  EXPECT_EQ(signedText,
            "Message-Type: server-details-request\nText: hallo\nFrom: p0001-4\n"
            "Public-Key: " +
                alice.publicKeysConcat());
  EXPECT_TRUE(MyEcCrypt::verifySignature(signedText, signature, alice.keyPairEd->publicKey));
  // A single extra byte must make the check fail, so the signature covers exactly these bytes.
  EXPECT_FALSE(
      MyEcCrypt::verifySignature(signedText + "\n", signature, alice.keyPairEd->publicKey));
}

struct FramingCase {
  const char* name;
  Map message;
  std::optional<std::string> userId;
  std::string expectedYaml;  // after the signature line
};

// If the message already has Public-Key or From, those keep their place and get the account's
// values. A user id "7" is written quoted so it stays a string, and a missing user id gives an
// empty "From:" (null). probe is used only to read the key text.
TEST(RequestText, SenderFieldsKeepTheirPlaceOrAreAppended) {
  Account probe = vectorAccount("alice", std::nullopt);
  std::string keys = "Public-Key: " + probe.publicKeysConcat();
  const FramingCase cases[] = {
      {"present keys keep their place",
       Map{{"Public-Key", "alt"}, {"From", "alt"}, {"Message-Type", "x"}}, "7",
       keys + "\nFrom: \"7\"\nMessage-Type: x"},
      {"no user id yet gives a null sender", Map{{"Message-Type", "x"}}, std::nullopt,
       "Message-Type: x\nFrom:\n" + keys},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Account alice = vectorAccount("alice", c.userId);
    std::string text = HttpController().createServerRequest(alice, c.message);
    // find('\n') + 1 skips the signature line; if there were no line break, npos + 1 would wrap to
    // 0 and the whole text would be compared.
    EXPECT_EQ(text.substr(text.find('\n') + 1), c.expectedYaml);
  }
}

// Unlike the signed YAML, the unsigned text ends with a line break. From is added only when an
// account pointer is given.
TEST(RequestText, UnsignedRequestCarriesSenderOnlyWithAnAccount) {
  HttpController controller;
  Account alice = vectorAccount("alice", "p1");
  Map message{{"Message-Type", "group-list-request"}};
  EXPECT_EQ(controller.createUnsignedRequest(message, nullptr),
            "Message-Type: group-list-request\n");
  EXPECT_EQ(controller.createUnsignedRequest(message, &alice),
            "Message-Type: group-list-request\nFrom: p1\n");
}

// A default-constructed Account has no signing key pair. createServerRequest then returns "", and
// serverRequestSigned ends with 800, no recorded request and an "[ERROR]: " message.
TEST(RequestText, AccountWithoutSigningKeySendsNothing) {
  Account keyless;
  keyless.userId = "p1";
  VotingServer server;
  server.url = "https://127.0.0.1:1/";  // never contacted
  HttpController controller;
  EXPECT_EQ(controller.createServerRequest(keyless, Map{{"Message-Type", "x"}}), "");
  ServerResponse response =
      runSync(controller.serverRequestSigned(keyless, Map{{"Message-Type", "x"}}, server));
  EXPECT_EQ(response.statusCode, 800);
  EXPECT_FALSE(response.request.has_value());
  EXPECT_TRUE(response.errorMessage().value_or("").starts_with("[ERROR]: "));
}

// A text that is not UTF-8 (here a cut-short "ü") stops each way of sending
// before anything goes out: the server never sees a request.
TEST(RequestText, TextThatIsNotUtf8IsNeverSent) {
  // The handler counts every request that reaches the server; it is captured by reference so the
  // test can read the count.
  int requests = 0;
  test::TlsTestServer server([&](const test::TestRequest&) {
    ++requests;
    test::TestResponse answer;
    answer.body = "a: 1\n";
    return answer;
  });
  test::ScopedCaFile trust(server.caFile());
  VotingServer votingServer;
  votingServer.url = server.url();
  Account alice = vectorAccount("alice", "p1");
  // "\xC3" stands at the end with no continuation byte, so the text is not valid UTF-8.
  const Map message{{"Message-Type", "x"}, {"Name", "Gr\xC3"}};
  const std::string expected = std::string("[ERROR]: ") + HttpController::kInvalidTextMessage;
  HttpController controller;
  EXPECT_EQ(controller.createServerRequest(alice, message), "");
  EXPECT_EQ(controller.createUnsignedRequest(message, &alice), "");

  // Wraps each of the three ways of sending in a std::function, so one loop checks them all the
  // same way.
  const struct {
    const char* name;
    std::function<Task<ServerResponse>()> send;
  } ways[] = {
      {"signed", [&] { return controller.serverRequestSigned(alice, message, votingServer); }},
      {"unsigned", [&] { return controller.serverRequest(message, &alice, server.url()); }},
      {"text body", [&] { return controller.sendToServer(server.url(), "Name: Gr\xC3\n"); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    // A fresh capture for each way, so the checks below see only that way's log lines.
    test::LogCapture log(false);
    ServerResponse response = runSync(way.send());
    EXPECT_EQ(response.statusCode, 800);
    EXPECT_EQ(response.errorMessage(), expected);
    EXPECT_FALSE(response.request.has_value());
    EXPECT_TRUE(response.map().empty());
    EXPECT_TRUE(log.contains("is not valid UTF-8")) << log.all();
    // The log may report the problem but must not contain the invalid bytes themselves.
    EXPECT_FALSE(log.contains("Gr\xC3")) << "the text reached the log";
  }
  // None of the three ways reached the server.
  EXPECT_EQ(requests, 0);

  // The same request with a valid text does reach the server.
  ServerResponse sent = runSync(
      controller.serverRequest(Map{{"Message-Type", "x"}, {"Name", "Grü"}}, &alice, server.url()));
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(sent.errorMessage().has_value()) << sent.errorMessage().value_or("");
}

}  // namespace
}  // namespace vorlix

/*
 * Tests HttpController::sendToServer against a local TLS test server and against addresses that
 * never answer properly. ExchangeTest::send starts a server that returns one fixed TestResponse,
 * trusts that server's CA through a ScopedCaFile for the length of the call, and blocks in runSync
 * until the exchange has ended. The cases check how status and body become statusCode, map() and
 * errorMessage(), what goes on the wire, the size limit, the 800 status for transport failures and
 * time limits, the debug log with masked codes, and the refusal of hosts other than this machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "async/run_sync.h"
#include "async/task.h"
#include "exchange/exchange_helpers.h"
#include "exchange/http_controller.h"
#include "support/log_capture.h"
#include "support/loopback_only.h"
#include "support/tls_test_server.h"
#include "utils/log.h"

namespace vorlix {
namespace {

using test::TestRequest;
using test::TestResponse;
using test::TlsTestServer;

// Prefix of the message for a 2xx answer that cannot be used; as BodyCase.error it means only this
// start is compared, not the details after it.
constexpr const char* kWrongResponse = "[ERROR]: Wrong Server Response!\n Details:\n ";

// Serves one fixed response; the client trusts the server's CA.
class ExchangeTest : public ::testing::Test {
 protected:
  // The server and the CA override live only for this call; runSync returns only once the exchange
  // has ended, so neither goes away in the middle of it. The default body is a single Message-Type
  // line.
  ServerResponse send(const TestResponse& answer, const std::string& body = "Message-Type: x\n") {
    // The handler holds answer by reference, which stays valid because the server is destroyed
    // before send returns.
    TlsTestServer server([&](const TestRequest&) { return answer; });
    test::ScopedCaFile trust(server.caFile());
    return runSync(HttpController().sendToServer(server.url(), body));
  }
};

struct BodyCase {
  const char* name;
  TestResponse answer;
  int status;
  // What map() must return; every error case expects an empty Map.
  Map bodyMap;
  std::optional<std::string> error;  // the whole message, or kWrongResponse as its start
};

// Builds a TestResponse with the given status, body and content type, which defaults to
// text/plain; the reason and chunked fields keep their defaults.
TestResponse answer(int status, std::string body, std::string contentType = "text/plain") {
  TestResponse response;
  response.status = status;
  response.body = std::move(body);
  response.contentType = std::move(contentType);
  return response;
}

// A 2xx body that parses as a YAML map is used as the map, and a top-level list ends up under the
// key "list". A plain word, broken YAML or an empty 2xx body becomes 500 with kWrongResponse.
// Other statuses keep their code, and the message is the reason text, followed by " : " and the
// body only when there is one (compare the 404 and 503 cases).
TEST_F(ExchangeTest, ReadsAnswersByStatusAndBody) {
  TestResponse chunked = answer(200, "a: 1\n");
  // Chunked transfer must parse the same way as a body sent with Content-Length.
  chunked.chunked = true;
  TestResponse maintenance = answer(503, "");
  // A reason that differs from the standard phrase: the 503 case expects it, not the standard
  // text, in the message.
  maintenance.reason = "Wartung";
  const BodyCase cases[] = {
      {"map", answer(200, "a: 1\nb: text\n"), 200, Map{{"a", 1}, {"b", "text"}}, std::nullopt},
      {"list", answer(200, "- x\n- 2\n"), 200, Map{{"list", List{"x", 2}}}, std::nullopt},
      {"chunked map", chunked, 200, Map{{"a", 1}}, std::nullopt},
      {"latin-1 body",
       answer(200,
              "name: Gr\xfc\xdf"
              "e\n",
              "text/plain; charset=ISO-8859-1"),
       200, Map{{"name", "Grüße"}}, std::nullopt},
      {"plain word", answer(200, "hallo"), 500, Map(),
       std::string(kWrongResponse) + "Wrong Server Response, ist weder Liste noch Map"},
      {"invalid yaml", answer(200, "a: [1, 2\n"), 500, Map(), kWrongResponse},
      {"empty 2xx", answer(200, ""), 500, Map(), kWrongResponse},
      {"404 with body", answer(404, "kein Zugang"), 404, Map(), "[ERROR]: Not Found : kein Zugang"},
      {"503 own reason, no body", maintenance, 503, Map(), "[ERROR]: Wartung"},
  };
  // Each case starts its own server through send, so no state is carried from one case to the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerResponse response = send(c.answer);
    EXPECT_EQ(response.statusCode, c.status);
    EXPECT_EQ(response.map(), c.bodyMap);
    EXPECT_FALSE(response.isBusy);
    if (!c.error) {
      // gtest evaluates the streamed text only when the check fails, so *errorMessage() is
      // dereferenced only when a message exists.
      EXPECT_FALSE(response.errorMessage().has_value()) << *response.errorMessage();
    } else if (*c.error == kWrongResponse) {
      // Only the prefix is compared; the details after it are not part of the expectation.
      EXPECT_TRUE(response.errorMessage().value_or("").starts_with(kWrongResponse))
          << response.errorMessage().value_or("(none)");
    } else {
      // Compares optional with optional, so the whole text must match.
      EXPECT_EQ(response.errorMessage(), c.error);
    }
  }
}

// Checks the wire format: a single POST to the URL's path, Content-Type text/plain, a
// Content-Length equal to the byte count, and the body unchanged. The response keeps the request
// as sent, the status phrase and the raw answer text.
TEST_F(ExchangeTest, PostsTheBodyAsUtf8PlainText) {
  const std::string body = "Message-Type: x\nName: Jürgen\n";
  TlsTestServer server([](const TestRequest&) { return answer(200, "ok: true\n"); });
  test::ScopedCaFile trust(server.caFile());
  ServerResponse response = runSync(HttpController().sendToServer(server.url("/api"), body));

  ASSERT_EQ(server.requests().size(), 1u);
  const TestRequest& received = server.requests()[0];
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.path, "/api");
  EXPECT_EQ(received.header("Content-Type"), "text/plain");
  // size() counts bytes, so the multi-byte "ü" in the name adds more than one to the length.
  EXPECT_EQ(received.header("Content-Length"), std::to_string(body.size()));
  EXPECT_EQ(received.body, body);
  EXPECT_EQ(response.request, body);
  EXPECT_EQ(response.statusText, "OK");
  EXPECT_EQ(response.body, "ok: true\n");
}

// The answer is one byte over kMaxResponseBytes, once with a declared length and once chunked,
// where the size only becomes known while reading. Both must end as 500 with no body, an empty map
// and the kWrongResponse prefix.
TEST_F(ExchangeTest, OversizedAnswerIsRefusedWithoutReadingIt) {
  TestResponse withLength = answer(200, std::string(HttpController::kMaxResponseBytes + 1, 'a'));
  TestResponse streamed = withLength;
  streamed.chunked = true;
  // Loops over pointers, so the two large bodies are not copied on each pass.
  for (const auto* c : {&withLength, &streamed}) {
    SCOPED_TRACE(c->chunked ? "chunked" : "content-length");
    ServerResponse response = send(*c);
    EXPECT_EQ(response.statusCode, 500);
    EXPECT_FALSE(response.body.has_value());
    EXPECT_TRUE(response.map().empty());
    EXPECT_TRUE(response.errorMessage().value_or("").starts_with(kWrongResponse));
  }
}

// Without any HTTP status the result is 800, with bodyMap present but empty and body absent.
// statusText holds the description, and errorMessage() is "[ERROR]: " followed by that text. A
// refused connection to an unused loopback port, an unparseable URL and a non-https scheme all
// take this path.
TEST(ExchangeFailure, NoStatusGives800AndTheTransportsDescription) {
  // The program's own words are German; the transport's description follows.
  struct Case {
    const char* name;
    std::string url;
    const char* start;
  };
  // start is only a prefix: for the refused connection, the transport's own text follows it and is
  // not compared.
  const Case cases[] = {
      {"connection refused",
       "https://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/",
       "Die Anfrage ist fehlgeschlagen: "},
      {"not a URL", "kein url", "Ungültige Serveradresse: kein url"},
      {"unsupported scheme", "ftp://127.0.0.1/", "Ungültige Serveradresse: ftp://127.0.0.1/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServerResponse response = runSync(HttpController().sendToServer(c.url, "a: 1\n"));
    EXPECT_EQ(response.statusCode, 800);
    // bodyMap must be set but empty, not absent.
    EXPECT_TRUE(response.bodyMap.has_value() && response.bodyMap->empty());
    EXPECT_FALSE(response.body.has_value());
    ASSERT_TRUE(response.statusText.has_value());
    EXPECT_EQ(response.errorMessage(), "[ERROR]: " + *response.statusText);
    EXPECT_TRUE(response.statusText->starts_with(c.start)) << *response.statusText;
  }
}

// ScopedTimeout sets the default limit to 1000 ms and restores the old one when the test ends; the
// messages write this as "1 s". The silent listener stalls the connect phase and the stalled
// server stalls the wait for the answer, and each stall gives its own message.
TEST(ExchangeFailure, EachPhaseIsLimitedInTime) {
  // Long enough for a TLS handshake on a slow (sanitizer) run.
  test::ScopedTimeout shortLimit(std::chrono::milliseconds(1000));
  test::SilentListener silent;  // TCP accepted, TLS handshake never answered
  TestResponse never;
  never.neverAnswer = true;
  // The handler's answer has neverAnswer set, so the request arrives but no response is ever
  // written.
  TlsTestServer stalled([&](const TestRequest&) { return never; });
  test::ScopedCaFile trust(stalled.caFile());
  struct Case {
    const char* name;
    std::string url;
    std::string message;
  };
  const Case cases[] = {
      {"connecting", "https://127.0.0.1:" + std::to_string(silent.port()) + "/",
       "[ERROR]: Keine Verbindung innerhalb von 1 s"},
      {"waiting for the answer", stalled.url(),
       "[ERROR]: Keine vollständige Antwort innerhalb von 1 s"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // steady_clock cannot jump with changes to the wall clock, so elapsed measures only the wait.
    auto started = std::chrono::steady_clock::now();
    ServerResponse response = runSync(HttpController().sendToServer(c.url, "a: 1\n"));
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(response.statusCode, 800);
    EXPECT_EQ(response.errorMessage(), c.message);
    // The lower bound of 950 ms shows that the limit really ran out, leaving 50 ms of slack; the
    // upper bound of 6 s allows for slow runs.
    EXPECT_GE(elapsed, std::chrono::milliseconds(950));
    EXPECT_LT(elapsed, std::chrono::seconds(6));
  }
  // Only the stalled server took a request: its time limit ran out after the request had been
  // delivered.
  EXPECT_EQ(stalled.requests().size(), 1u);
}

// A detached exchange runs to its end after its controller went away.
TEST(ExchangeFailure, DetachedExchangeOutlivesItsController) {
  // spawn starts the coroutine without waiting for it. The loop runs the default GLib main
  // context, blocking for events on each pass, until seen is set or 10000 passes have gone by.
  TlsTestServer server([](const TestRequest&) { return answer(200, "a: 1\n"); });
  test::ScopedCaFile trust(server.caFile());
  std::optional<ServerResponse> seen;
  auto run = [&]() -> Task<void> {
    seen = co_await HttpController().sendToServer(server.url(), "x: 1\n");
  };
  spawn(run());
  for (int i = 0; i < 10000 && !seen; ++i) g_main_context_iteration(nullptr, TRUE);
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->statusCode, 200);
}

// The log must show the URL, the body, the status code and phrase, and the answer as debug lines,
// and the error message as a warning. In the body, each item under Lot-Codes and the value of
// Lot-Code are replaced by ***, while other fields such as Event-Id stay readable.
TEST(ExchangeLog, TracesTheExchangeButNeverParticipationCodes) {
  TlsTestServer server([](const TestRequest&) { return answer(404, "weg"); });
  test::ScopedCaFile trust(server.caFile());
  const std::string body =
      "Message-Type: lot-invalidation\nLot-Codes:\n  - SECRET-CODE-1\n  - SECRET-CODE-2\n"
      "Event-Id: g1/e1\nLot-Code: SECRET-CODE-3\n";
  // LogCapture collects from the moment it is built, so it must exist before the exchange runs.
  test::LogCapture log;
  ServerResponse response = runSync(HttpController().sendToServer(server.url(), body));

  EXPECT_TRUE(log.has(Log::formatDebug("HttpController", "_sendToServer: url: " + server.url())));
  EXPECT_TRUE(
      log.has(Log::formatDebug("HttpController",
                               "_sendToServer: body: \nMessage-Type: lot-invalidation\nLot-Codes:\n"
                               "  - ***\n  - ***\nEvent-Id: g1/e1\nLot-Code: ***\n")));
  EXPECT_TRUE(log.has(Log::formatDebug("HttpController", "_sendToServer -> statusCode: 404")));
  EXPECT_TRUE(
      log.has(Log::formatDebug("HttpController", "_sendToServer -> statusText: Not Found")));
  EXPECT_TRUE(log.has(Log::formatDebug("HttpController", "_sendToServer -> response: \nweg")));
  EXPECT_TRUE(log.has(Log::formatWarning(
      "HttpController", "_sendToServer -> errorMessage: [ERROR]: Not Found : weg")));
  // No secret code may appear anywhere in the captured log, in any line.
  EXPECT_FALSE(log.contains("SECRET-CODE"));
  EXPECT_EQ(response.request, body);  // only the log is masked
}

// In a test run nothing leaves this machine: the request is refused before
// any name lookup or connection.
TEST(ExchangeFailure, RequestToAnotherHostIsRefusedInATestRun) {
  // ExpectedRefusals collects the refusal messages; exactly one must come from this call.
  test::ExpectedRefusals refusals;
  ServerResponse response =
      runSync(HttpController().sendToServer("https://vorlix.net/api/", "Message-Type: x\n"));
  EXPECT_EQ(response.statusCode, 800);  // no HTTP status: nothing was sent
  ASSERT_TRUE(response.errorMessage().has_value());
  // The error names the refused host.
  EXPECT_NE(response.errorMessage()->find("vorlix.net is not on this machine"), std::string::npos)
      << *response.errorMessage();
  ASSERT_EQ(refusals.messages().size(), 1u);
  EXPECT_NE(refusals.messages()[0].find("HTTP POST to 'vorlix.net'"), std::string::npos)
      << refusals.messages()[0];
}

}  // namespace
}  // namespace vorlix

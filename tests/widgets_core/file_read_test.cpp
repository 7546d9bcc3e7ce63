#include "exchange/file_read.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "utils/settings.h"
#include "support/log_capture.h"
#include "support/tls_test_server.h"

namespace vorlix {
namespace {

using test::TestRequest;
using test::TestResponse;
using test::TlsTestServer;

// Trusts the test server's CA while it exists.
class ScopedTrust {
 public:
  explicit ScopedTrust(const std::string& caFile) : _saved(Settings::current().caFile) {
    Settings::current().caFile = caFile;
  }
  ~ScopedTrust() { Settings::current().caFile = _saved; }
  ScopedTrust(const ScopedTrust&) = delete;
  ScopedTrust& operator=(const ScopedTrust&) = delete;

 private:
  std::string _saved;
};

struct Outcome {
  std::optional<std::string> success;
  std::optional<std::pair<int, std::string>> error;
};

Outcome fetch(const std::string& url) {
  Outcome outcome;
  int calls = 0;
  FileRead read(
      url,
      [&](int status, const std::string& message) {
        ++calls;
        outcome.error.emplace(status, message);
      },
      [&](const std::string& body) {
        ++calls;
        outcome.success = body;
      });
  while (!read.done()) g_main_context_iteration(nullptr, TRUE);
  EXPECT_LE(calls, 1);
  return outcome;
}

TestResponse answer(int status, std::string body) {
  TestResponse response;
  response.status = status;
  response.body = std::move(body);
  return response;
}

TEST(FileReadTest, CallsBackByStatus) {
  TlsTestServer server([](const TestRequest& request) {
    if (request.path == "/index.yaml.php") return answer(200, "App-Revision: 7\nApp-Dir: /x/\n");
    if (request.path == "/empty") return answer(204, "");
    if (request.path == "/created") return answer(201, "neu");
    if (request.path == "/down") return answer(503, "Wartung");
    return answer(404, "nicht da");
  });
  ScopedTrust trust(server.caFile());

  struct Case {
    const char* path;
    Outcome expected;
  };
  const Case cases[] = {
      {"/index.yaml.php", {"App-Revision: 7\nApp-Dir: /x/\n", std::nullopt}},
      {"/missing", {std::nullopt, std::pair{404, std::string("nicht da")}}},
      {"/down", {std::nullopt, std::pair{503, std::string("Wartung")}}},
      {"/empty", {}},  // another success status: no call back
      {"/created", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    test::LogCapture log;
    Outcome outcome = fetch(server.url(c.path));
    EXPECT_EQ(outcome.success, c.expected.success);
    EXPECT_EQ(outcome.error, c.expected.error);
    EXPECT_TRUE(log.contains("FileRead") && log.contains("_download url: " + server.url(c.path)));
    if (c.expected.error) {
      EXPECT_TRUE(log.contains(c.expected.error->second));
      EXPECT_TRUE(log.contains(std::to_string(c.expected.error->first)));
    }
  }

  const TestRequest& first = server.requests().front();
  EXPECT_EQ(first.method, "GET");
  EXPECT_EQ(first.header("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(first.header("Access-Control-Allow-Credentials"), "true");
  EXPECT_EQ(first.header("Access-Control-Allow-Headers"),
            "Origin,Content-Type,X-Amz-Date,Authorization,X-Api-Key,X-Amz-Security-Token,locale");
  EXPECT_EQ(first.header("Access-Control-Allow-Methods"), "POST, OPTIONS");
}

TEST(FileReadTest, WithoutAnAnswerReports500AndTheFailure) {
  // A certificate that nobody trusts gives no answer either.
  TlsTestServer untrusted([](const TestRequest&) { return answer(200, "x"); });
  const std::string urls[] = {
      "https://127.0.0.1:" + std::to_string(test::unusedLoopbackPort()) + "/index",
      untrusted.url("/index"),
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    Outcome outcome = fetch(url);
    EXPECT_FALSE(outcome.success.has_value());
    ASSERT_TRUE(outcome.error.has_value());
    EXPECT_EQ(outcome.error->first, 500);
    EXPECT_FALSE(outcome.error->second.empty());
  }
}

TEST(FileReadTest, TheDownloadRunsOnWhenTheObjectGoesAway) {
  TlsTestServer server([](const TestRequest&) { return answer(200, "rev"); });
  ScopedTrust trust(server.caFile());
  std::optional<std::string> body;
  {
    FileRead read(server.url("/i"), nullptr, [&](const std::string& text) { body = text; });
  }
  // A tick wakes the loop, so a download that never ends fails the test
  // instead of hanging it.
  const guint tick = g_timeout_add(
      100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!body && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  EXPECT_EQ(body, "rev");
}

}  // namespace
}  // namespace vorlix

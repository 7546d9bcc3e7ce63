// The body of an error answer reaches the error text and the log only in
// part, cut on a character boundary: a huge error page floods neither.

#include <gtest/gtest.h>

#include "exchange/http_controller.h"
#include "utils/settings.h"
#include "support/log_capture.h"
#include "support/main_loop.h"
#include "support/tls_test_server.h"

namespace vorlix::test {
namespace {

TEST(BoundedBodyText, CutsOnACharacterBoundary) {
  const struct {
    std::string body;
    size_t max;
    std::string expected;
  } cases[] = {
      {"kurz", 10, "kurz"},  {"genau", 5, "genau"},
      {"abcdef", 3, "abc…"}, {"aä", 2, "a…"},  // "ä" takes two bytes; half of it is never kept
      {"ü€", 4, "ü…"},                         // "€" takes three
      {"x😀y", 4, "x…"},                        // four bytes
      {"😀", 0, "…"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(boundedBodyText(c.body, c.max), c.expected) << c.body << " / " << c.max;
  }
}

TEST(ErrorAnswer, HugeErrorPageIsBoundedInTheMessageAndTheLog) {
  // Eight MiB of two-byte characters, with an odd prefix so that the limit
  // falls inside a character.
  std::string page = "x";
  page.reserve(8 * 1024 * 1024 + 1);
  while (page.size() < 8 * 1024 * 1024) page += "ä";
  TlsTestServer server([&](const TestRequest&) {
    TestResponse response;
    response.status = 502;
    response.body = page;
    return response;
  });
  const std::string savedCa = Settings::current().caFile;
  Settings::current().caFile = server.caFile();

  LogCapture log;
  ServerResponse response = runSync(HttpController().sendToServer(server.url("/vorlix"), "x: 1\n"));
  Settings::current().caFile = savedCa;

  EXPECT_EQ(response.statusCode, 502);
  ASSERT_TRUE(response.errorMessage().has_value());
  const std::string message = *response.errorMessage();
  EXPECT_LT(message.size(), 400u);
  EXPECT_EQ(message.rfind("[ERROR]: Bad Gateway : xä", 0), 0u) << message.substr(0, 40);
  EXPECT_TRUE(message.ends_with("ä…")) << "cut between characters";
  for (const auto& line : log.lines) EXPECT_LT(line.size(), 1000u) << line.substr(0, 80);
}

}  // namespace
}  // namespace vorlix::test

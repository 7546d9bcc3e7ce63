/*
 * Tests certificate checking on real TLS handshakes. With a certificate from a private CA,
 * sendToServer succeeds only when the CA file set through ScopedCaFile is that CA's; no file,
 * another CA or a path with no file all give 800. The second test calls httpExchange directly with
 * HttpRequest.caFile and checks that the certificate must name the host.
 */
#include <gtest/gtest.h>

#include <string>

#include "async/run_sync.h"
#include "exchange/http_controller.h"
#include "exchange/soup_exchange.h"
#include "exchange/exchange_helpers.h"
#include "support/tls_test_server.h"

namespace vorlix {
namespace {

using test::TestRequest;
using test::TestResponse;

// The server's certificate comes from a CA that no system store knows; only
// the configured CA file can make it trusted.
TEST(TlsTrust, ExtraCaFileIsTheOnlyWayToTrustAPrivateCa) {
  // Two independent CAs: the server's certificate comes from the first, and the second is never
  // accepted for it.
  test::TestCertificateAuthority serverCa("Server CA");
  test::TestCertificateAuthority otherCa("Other CA");
  test::TlsTestServer server(
      [](const TestRequest&) {
        TestResponse response;
        response.body = "a: 1\n";
        return response;
      },
      serverCa);
  // The temporary directory gives a path at which no CA file exists.
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string caFile;
    int status;
  };
  const Case cases[] = {
      {"no extra CA", "", 800},
      {"another CA", otherCa.caFile(), 800},
      {"missing CA file", (dir.path() / "missing.pem").string(), 800},
      {"the server's CA", serverCa.caFile(), 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The override is restored at the end of each pass, so every case starts from the previous
    // setting.
    test::ScopedCaFile trust(c.caFile);
    ServerResponse response = runSync(HttpController().sendToServer(server.url(), "a: 1\n"));
    EXPECT_EQ(response.statusCode, c.status);
    // hasError() is true exactly when the status is not 200.
    EXPECT_EQ(response.hasError(), c.status != 200);
  }
  // Refused handshakes never delivered a request.
  EXPECT_EQ(server.requests().size(), 1u);
}

// The CA vouches for the certificate, but only for the names it carries.
TEST(TlsTrust, CertificateMustNameTheHost) {
  test::TestCertificateAuthority ca;
  auto handler = [](const TestRequest&) {
    TestResponse response;
    response.body = "a: 1\n";
    return response;
  };
  test::TlsTestServer loopback(handler, ca);
  // The third argument gives the certificate only the name elsewhere.example, so it cannot match
  // 127.0.0.1.
  test::TlsTestServer elsewhere(handler, ca, "DNS:elsewhere.example");
  struct Case {
    const char* name;
    std::string url;
    bool accepted;
  };
  const Case cases[] = {
      {"IP name", loopback.url(), true},
      {"DNS name", "https://localhost:" + std::to_string(loopback.port()) + "/", true},
      {"certificate for another host", elsewhere.url(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HttpRequest request;
    request.url = c.url;
    request.caFile = ca.caFile();
    // httpExchange is called without HttpController or Settings; the CA file goes with the request
    // itself.
    HttpResult result = runSync(httpExchange(request));
    EXPECT_EQ(result.ok(), c.accepted) << result.error;
    // A refused handshake yields no HTTP status at all.
    EXPECT_EQ(result.statusCode.has_value(), c.accepted);
  }
  // The refused server never received a request.
  EXPECT_TRUE(elsewhere.requests().empty());
}

}  // namespace
}  // namespace vorlix

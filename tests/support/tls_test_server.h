#pragma once
// An HTTPS server on a free loopback port for tests, running on the GLib main
// loop of the test (drive it with runSync), with a certificate authority made
// at run time so that no key material is kept in the tree.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/main_loop.h"

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;
typedef struct _GSocketListener GSocketListener;
typedef struct _GHashTable GHashTable;

namespace vorlix::test {

// A throwaway certificate authority (EC P-256, valid for a day).
class TestCertificateAuthority {
 public:
  explicit TestCertificateAuthority(const std::string& commonName = "Vorlix Test CA");
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  // Absolute path of the CA certificate as a PEM file.
  [[nodiscard]] const std::string& caFile() const { return _caFile; }
  static constexpr const char* kLoopbackNames = "IP:127.0.0.1,DNS:localhost";
  // A server certificate for the names given (subjectAltName syntax) signed
  // by this CA, followed by its private key, both PEM.
  [[nodiscard]] std::string issueServerPem(const std::string& altNames = kLoopbackNames) const;

 private:
  struct Keys;
  std::unique_ptr<Keys> _keys;
  TempDir _dir;
  std::string _caFile;
};

struct TestRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (case-insensitive), or "".
  [[nodiscard]] std::string header(const std::string& name) const;
};

struct TestResponse {
  int status = 200;
  std::string reason;  // empty: the standard phrase of the status
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  bool chunked = false;      // send without a Content-Length
  bool neverAnswer = false;  // keep the request open until the server stops
};

class TlsTestServer {
 public:
  using Handler = std::function<TestResponse(const TestRequest&)>;

  // Serves with a certificate of its own CA, or of the CA given (which must
  // outlive the server), for the names given.
  explicit TlsTestServer(Handler handler);
  TlsTestServer(Handler handler, const TestCertificateAuthority& authority,
                const std::string& altNames = TestCertificateAuthority::kLoopbackNames);
  ~TlsTestServer();
  TlsTestServer(const TlsTestServer&) = delete;
  TlsTestServer& operator=(const TlsTestServer&) = delete;

  // "https://127.0.0.1:<port>" + path.
  [[nodiscard]] std::string url(const std::string& path = "/") const;
  [[nodiscard]] int port() const { return _port; }
  // The CA that signed the server's certificate.
  [[nodiscard]] const std::string& caFile() const { return _authority->caFile(); }
  // Every request received so far, in order.
  [[nodiscard]] const std::vector<TestRequest>& requests() const { return _requests; }

 private:
  static void onRequest(SoupServer* server, SoupServerMessage* message, const char* path,
                        GHashTable* query, void* self);
  void start(const TestCertificateAuthority& authority, const std::string& altNames);

  Handler _handler;
  std::unique_ptr<TestCertificateAuthority> _ownAuthority;
  const TestCertificateAuthority* _authority = nullptr;
  SoupServer* _server = nullptr;
  int _port = 0;
  std::vector<TestRequest> _requests;
};

// A loopback port that accepts TCP connections but never answers: TLS
// handshakes to it never finish.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  [[nodiscard]] int port() const { return _port; }

 private:
  GSocketListener* _listener = nullptr;
  int _port = 0;
};

// A loopback port on which nothing listens (connections are refused).
int unusedLoopbackPort();

}  // namespace vorlix::test

#pragma once
// Identities from the key vectors and small builders shared by the record
// and message tests.

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "utils/settings.h"
#include "objects/account.h"
#include "objects/voting_server.h"
#include "support/tls_test_server.h"
#include "support/vectors.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/yaml_converter.h"

namespace vorlix::test {

// A server entry that knows the public keys of "server" in keys.json.
inline VotingServer keyedServer(const std::string& url) {
  VotingServer server;
  server.url = url;
  server.setPublicKeyConcat(
      loadVector("keys.json").at("server").at("public_keys_concat").get<std::string>());
  return server;
}

// A test server answering every request with the status and text that
// answer() gives at the time; the client trusts its CA from now on (the
// fixture restores the setting) and `server` points at its API.
inline std::unique_ptr<TlsTestServer> startAnsweringServer(
    std::function<std::pair<int, std::string>()> answer, VotingServer& server) {
  auto started = std::make_unique<TlsTestServer>([answer = std::move(answer)](const TestRequest&) {
    TestResponse response;
    std::tie(response.status, response.body) = answer();
    return response;
  });
  Settings::current().caFile = started->caFile();
  server.url = started->url("/api");
  return started;
}

inline Value yamlValue(const std::string& text) { return YamlConverter().toDynamicUnCatch(text); }

// Local time as Berlin sees it for the tests that write or read dates.
class BerlinTime {
 public:
  BerlinTime() {
    const char* tz = std::getenv("TZ");
    if (tz) _saved = tz;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }
  ~BerlinTime() {
    if (_saved) {
      setenv("TZ", _saved->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  BerlinTime(const BerlinTime&) = delete;
  BerlinTime& operator=(const BerlinTime&) = delete;

 private:
  std::optional<std::string> _saved;
};

}  // namespace vorlix::test

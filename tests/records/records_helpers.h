#pragma once
// Identities from the key vectors and small builders shared by the record
// and message tests.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "objects/account.h"
#include "objects/voting_server.h"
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

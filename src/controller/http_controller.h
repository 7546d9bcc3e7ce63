#pragma once
// Builds, signs and sends the messages of the voting-server protocol and
// checks the server's signature on its answers. A new HttpController is made
// for every exchange.

#include <chrono>
#include <string>

#include "async/task.h"
#include "controller/server_response.h"
#include "objects/account.h"
#include "objects/voting_server.h"
#include "utils/value.h"
#include "utils/yaml_converter.h"

namespace vorlix {

class HttpController {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{15'000};

  explicit HttpController(std::chrono::milliseconds timeout = defaultTimeout());

  // "Signature: '<sig>'\n" + the trimmed YAML text with "From" and
  // "Public-Key" set; empty when the account has no Ed25519 key pair.
  [[nodiscard]] std::string createServerRequest(const Account& account, Map message) const;

  // Signed request to server.url; the answer is checked against the server's
  // Ed25519 key when that key is known. Arguments are copied before the
  // first suspension, so callers may pass temporaries.
  Task<ServerResponse> serverRequestSigned(const Account& account, Map message,
                                           const VotingServer& server);
  // Unsigned request; "From" is added when an account is given.
  Task<ServerResponse> serverRequest(Map message, const Account* account, std::string url);
  // POST of a text body; every outcome is a ServerResponse.
  Task<ServerResponse> sendToServer(std::string url, std::string body);

  // Tests shorten the limit for every controller made afterwards.
  static std::chrono::milliseconds defaultTimeout();
  static void setDefaultTimeout(std::chrono::milliseconds timeout);

 private:
  std::chrono::milliseconds _timeout;
  YamlConverter _yaml;
};

}  // namespace vorlix

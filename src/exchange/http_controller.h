#pragma once
// Builds, signs and sends the messages of the voting-server protocol and
// checks the server's signature on its answers. A new HttpController is made
// for every exchange.

#include <chrono>
#include <optional>
#include <string>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/voting_server.h"
#include "utils/value.h"
#include "utils/yaml_converter.h"

namespace vorlix {

class HttpController {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{15'000};
  // Larger answers are not read and give a "Wrong Server Response!" error.
  static constexpr size_t kMaxResponseBytes = 32 * 1024 * 1024;
  // Status and error text of an answer whose signature does not verify.
  static constexpr int kUnverifiedStatus = 500;
  static constexpr const char* kUnverifiedMessage =
      "Die Antwort des Servers ist nicht korrekt signiert.";

  // Error text of a request that holds a text that is not valid UTF-8: it
  // is not sent.
  static constexpr const char* kInvalidTextMessage =
      "Die Anfrage enthält einen Text, der kein gültiges UTF-8 ist, und wurde nicht gesendet.";

  explicit HttpController(std::chrono::milliseconds timeout = defaultTimeout());

  // "Signature: '<sig>'\n" + the trimmed YAML text with "From" and
  // "Public-Key" set; empty when the account has no Ed25519 key pair or a
  // text is not valid UTF-8.
  [[nodiscard]] std::string createServerRequest(const Account& account, Map message) const;
  // The YAML text of an unsigned request (ending with a line break); "From"
  // is set when an account is given. Empty when a text is not valid UTF-8.
  [[nodiscard]] std::string createUnsignedRequest(Map message, const Account* account) const;

  // Signed request to server.url; the answer is checked against the server's
  // Ed25519 key when that key is known. Every argument is used or copied
  // before the first suspension, so callers may pass temporaries, and the
  // controller itself may go away while the task runs.
  Task<ServerResponse> serverRequestSigned(const Account& account, Map message,
                                           const VotingServer& server);
  // Unsigned request; "From" is added when an account is given.
  Task<ServerResponse> serverRequest(Map message, const Account* account, std::string url);
  // POST of a text body; every outcome is a ServerResponse. A body that is
  // not valid UTF-8 is not sent (kInvalidTextMessage).
  Task<ServerResponse> sendToServer(std::string url, std::string body);

  // Reads the body of a 2xx answer into bodyMap (a list under the key
  // "list"); anything else gives status 500 and a "Wrong Server Response!"
  // error.
  static void readAnswerBody(ServerResponse& response);
  // Checks a signed answer with the server's Ed25519 key. An answer that does
  // not verify gets kUnverifiedStatus, kUnverifiedMessage and an empty
  // bodyMap, so that no caller takes its content.
  static void verifyServerResponse(ServerResponse& response, const PublicKey& serverKeyEd);

  // Tests shorten the limit for every controller made afterwards.
  static std::chrono::milliseconds defaultTimeout();
  static void setDefaultTimeout(std::chrono::milliseconds timeout);

 private:
  static Task<ServerResponse> _sendToServer(std::string url, std::string body,
                                            std::chrono::milliseconds timeout);
  static Task<ServerResponse> _sendSigned(std::string url, std::string text,
                                          std::optional<PublicKey> serverKeyEd,
                                          std::chrono::milliseconds timeout);

  std::chrono::milliseconds _timeout;
  YamlConverter _yaml;
};

}  // namespace vorlix

#pragma once
// The client side of the protocol tests: the client core's HttpController
// against a started local server, with helpers for accounts and answers.

#include <optional>
#include <string>

#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/voting_server.h"
#include "support/devserver_fixture.h"
#include "utils/value.h"

namespace vorlix::test {

class Peer {
 public:
  // Connects at once: the unsigned server details supply the server's keys.
  explicit Peer(const DevServer& server);

  VotingServer server;

  // A fresh account with new key pairs.
  static Account account(std::optional<std::string> userId = std::nullopt,
                         std::optional<std::string> eventId = std::nullopt);

  ServerResponse send(const Map& message);                          // unsigned
  ServerResponse send(const Map& message, const Account& account);  // signed, answer checked
  ServerResponse post(const std::string& body);                     // a raw body
  // The signed request text as the client makes it.
  std::string signedText(const Map& message, const Account& account) const;

  // Key submission with the given credential (submitIdToServer).
  ServerResponse registerKeys(Account& account, const std::string& credential);
  // An account registered under the participant id with that credential;
  // the test fails when the server refuses.
  Account registered(const std::string& participantId, const std::string& credential,
                     std::optional<std::string> eventId = std::nullopt);

  // Opens an answer field encrypted by the server for the account.
  std::string open(const ServerResponse& response, const std::string& field,
                   const Account& account) const;
};

// Options for the server under test (the program built with the tests).
DevServer::Options serverOptions(bool demo = false,
                                 std::optional<std::filesystem::path> dataDir = std::nullopt);

// The status and, for a refusal, the reason the server gave.
std::string describe(const ServerResponse& response);

}  // namespace vorlix::test

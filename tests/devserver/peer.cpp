/*
 * Drives the client's HttpController against a running dev server in tests, and turns each
 * asynchronous request into a blocking call with runSync. A Peer first asks, unsigned, for the
 * server details and stores the server's public key in its VotingServer record. Signed sends, key
 * submission and decryption all use that record, so the constructor must finish before any of
 * them. Accounts are made with fresh keys and their ids. Registration puts the credential on the
 * account and submits its keys, and failures are recorded as non-fatal test failures.
 */
#include "peer.h"

#include <gtest/gtest.h>

#include "async/run_sync.h"
#include "exchange/http_controller.h"

namespace vorlix::test {

Peer::Peer(const DevServer& devServer) {
  // The url must be set before the first send, because the unsigned send reads server.url.
  server.url = devServer.endpoint();
  ServerResponse details = send(Map{{"Message-Type", "server-details-request"},
                                    {"Include-Events", true},
                                    {"Include-Subgroups", true}});
  const Value& key = details.map().get("Public-Key");
  // If the answer carries no string Public-Key, the record keeps no server key and nothing fails
  // here.
  if (key.isString()) server.setPublicKeyConcat(key.asString());
}

Account Peer::account(std::optional<std::string> userId, std::optional<std::string> eventId) {
  Account account;
  // A failed key generation is recorded, but the account is still returned with its ids.
  EXPECT_TRUE(account.createNewKeys());
  account.userId = std::move(userId);
  account.eventId = std::move(eventId);
  return account;
}

ServerResponse Peer::send(const Map& message) {
  return runSync(HttpController().serverRequest(message, nullptr, server.url));
}

ServerResponse Peer::send(const Map& message, const Account& account) {
  return runSync(HttpController().serverRequestSigned(account, message, server));
}

ServerResponse Peer::post(const std::string& body) {
  return runSync(HttpController().sendToServer(server.url, body));
}

std::string Peer::signedText(const Map& message, const Account& account) const {
  return HttpController().createServerRequest(account, message);
}

ServerResponse Peer::registerKeys(Account& account, const std::string& credential) {
  // The given credential replaces any earlier one on the account; submitIdToServer sends it along
  // with the account's keys.
  account.credential = credential;
  return runSync(account.submitIdToServer(server));
}

Account Peer::registered(const std::string& participantId, const std::string& credential,
                         std::optional<std::string> eventId) {
  Account result = account(participantId, std::move(eventId));
  ServerResponse response = registerKeys(result, credential);
  EXPECT_EQ(response.statusCode, 200) << describe(response);
  return result;
}

std::string Peer::open(const ServerResponse& response, const std::string& field,
                       const Account& account) const {
  const Value& value = response.map().get(field);
  // A missing or non-string field gives an empty string, and so does a failed decryption.
  if (!value.isString()) return {};
  return account.decryptServerMessage(value.asString(), server).value_or("");
}

DevServer::Options serverOptions(bool demo, std::optional<std::filesystem::path> dataDir) {
  DevServer::Options options;
  options.program = VORLIX_DEVSERVER_PATH;
  options.demo = demo;
  options.dataDir = std::move(dataDir);
  return options;
}

std::string describe(const ServerResponse& response) {
  // A missing status shows as -1, so a refusal reads like "403 <error message> <body>".
  return std::to_string(response.statusCode.value_or(-1)) + " " +
         response.errorMessage().value_or("") + " " + response.body.value_or("");
}

}  // namespace vorlix::test

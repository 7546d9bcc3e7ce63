/*
 * Builds the key-submission message. The credential is encrypted for the server's X25519 key, and
 * if that fails no message is built at all; an empty event id is left out just like a missing one.
 */
#include "message_type/key_submission.h"

#include "message_type/encrypted_field.h"
#include "objects/account.h"
#include "objects/voting_server.h"

namespace vorlix {

std::optional<Map> keySubmission(const Account& account, const VotingServer& server) {
  Map message{{"Message-Type", "key-submission"}};
  if (account.credential) {
    auto credential = encryptField(account, *account.credential, server.publicKeyX);
    if (!credential) return std::nullopt;
    message.set("Credential~", std::move(*credential));
  }
  if (account.eventId && !account.eventId->empty()) message.set("Event-Id", *account.eventId);
  return message;
}

}  // namespace vorlix

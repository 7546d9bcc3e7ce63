/*
 * Builds the lot-request that redeems a code, encrypted with the sender's key pair for the
 * server's X25519 key; nothing is returned when either key is missing or encrypting fails.
 */
#include "message_type/lot_request.h"

#include "message_type/encrypted_field.h"
#include "objects/account.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"

namespace vorlix {

std::optional<Map> lotRequest(const VotingEvent& event, std::string_view lotCode,
                              const Account& sender, const VotingServer& server) {
  auto code = encryptField(sender, lotCode, server.publicKeyX);
  if (!code) return std::nullopt;
  return Map{{"Message-Type", "lot-request"},
             {"Event-Id", event.eventId},
             {"Lot-Code~", std::move(*code)}};
}

}  // namespace vorlix

/*
 * Builds the lot-code deposit for one participant: the code is encrypted with the administrator's
 * X25519 key pair for the member's key, and without either key, or when encrypting fails, no
 * message is built.
 */
#include "message_type/lot_code_deposit.h"

#include "message_type/encrypted_field.h"
#include "objects/account.h"
#include "objects/voting_event.h"

namespace vorlix {

std::optional<Map> lotCodeDeposit(std::string_view participantId, const VotingEvent& event,
                                  std::string_view lotCode, const Account& admin,
                                  const std::optional<PublicKey>& memberX) {
  auto code = encryptField(admin, lotCode, memberX);
  if (!code) return std::nullopt;
  return Map{{"Message-Type", "lot-code-deposit"},
             {"Participant-Id", participantId},
             {"Event-Id", event.eventId},
             {"Lot-Code~", std::move(*code)}};
}

}  // namespace vorlix

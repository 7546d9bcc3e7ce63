/*
 * Turns each deposit entry into a lot-code deposit for an event that carries only the given id,
 * then renders it as request text through HttpController. depositEnvelope wraps all texts in one
 * envelope. A single failing entry yields nothing for the whole batch, so a partial envelope is
 * never built.
 */
#include "ui/admin/deposit_envelope.h"

#include "exchange/http_controller.h"
#include "message_type/envelope.h"
#include "message_type/lot_code_deposit.h"
#include "objects/voting_event.h"

namespace vorlix {

std::optional<std::vector<std::string>> depositTexts(const Account& admin,
                                                     const std::string& eventId,
                                                     const std::vector<DepositEntry>& entries) {
  const HttpController http;
  VotingEvent event;
  event.eventId = eventId;
  std::vector<std::string> texts;
  texts.reserve(entries.size());
  for (const auto& entry : entries) {
    auto deposit = lotCodeDeposit(entry.participantId, event, entry.codeText, admin, entry.memberX);
    if (!deposit) return std::nullopt;
    std::string text = http.createServerRequest(admin, std::move(*deposit));
    // An empty request text counts as a failure, just like a missing deposit.
    if (text.empty()) return std::nullopt;
    texts.push_back(std::move(text));
  }
  return texts;
}

std::optional<Map> depositEnvelope(const Account& admin, const std::string& eventId,
                                   const std::vector<DepositEntry>& entries) {
  auto texts = depositTexts(admin, eventId, entries);
  if (!texts) return std::nullopt;
  return envelope(*texts);
}

}  // namespace vorlix

/*
 * Builds the lot-invalidation message, each code in its text form and in the given order, with the
 * event's id.
 */
#include "message_type/lot_invalidation.h"

#include "objects/voting_event.h"

namespace vorlix {

Map lotInvalidation(const std::vector<LotCode>& codes, const VotingEvent& event) {
  List list;
  for (const auto& code : codes) list.emplace_back(code.toString());
  return Map{{"Message-Type", "lot-invalidation"},
             {"Lot-Codes", std::move(list)},
             {"Event-Id", event.eventId}};
}

}  // namespace vorlix

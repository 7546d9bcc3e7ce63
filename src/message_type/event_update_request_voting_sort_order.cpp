/*
 * Builds an event-update request whose Event-Data holds only client_data with the
 * voting-sort-order list, the voting ids in the order the event keeps them.
 */
#include "message_type/event_update_request_voting_sort_order.h"

#include "objects/voting_event.h"

namespace vorlix {

Map eventUpdateRequestVotingSortOrder(const VotingEvent& event) {
  List order;
  for (const auto& id : event.clientData.votingSortOrder) order.emplace_back(id);
  Map clientData{{"voting-sort-order", std::move(order)}};
  return Map{{"Message-Type", "event-update-request"},
             {"Event-Id", event.eventId},
             {"Event-Data", Map{{"client_data", std::move(clientData)}}}};
}

}  // namespace vorlix

/*
 * Builds the event-list request for a group; the voting count is always asked for, open votings
 * and admin info only when requested.
 */
#include "message_type/event_list_request.h"

namespace vorlix {

Map eventListRequest(std::string_view groupId, bool includeOpenVotings, bool includeAdminInfo) {
  return Map{{"Message-Type", "event-list-request"},
             {"Group-Id", groupId},
             {"Include-Voting-Count", true},
             {"Include-Open-Votings", includeOpenVotings},
             {"Include-Admin-Info", includeAdminInfo}};
}

}  // namespace vorlix

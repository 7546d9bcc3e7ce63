/*
 * Builds the key-list request with the participant ids as a list, in the given order.
 */
#include "message_type/key_list_request.h"

namespace vorlix {

Map keyListRequest(const std::vector<std::string>& participantIds) {
  List ids;
  for (const auto& id : participantIds) ids.emplace_back(id);
  return Map{{"Message-Type", "key-list-request"}, {"Participants", std::move(ids)}};
}

}  // namespace vorlix

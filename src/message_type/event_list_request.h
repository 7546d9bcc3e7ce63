#pragma once
// The "event-list-request" for the events of one group.

#include <string_view>

#include "utils/value.h"

namespace vorlix {

Map eventListRequest(std::string_view groupId, bool includeOpenVotings, bool includeAdminInfo);

}  // namespace vorlix

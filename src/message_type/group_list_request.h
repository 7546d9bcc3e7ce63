#pragma once
// The "group-list-request" for the server's groups.

#include "utils/value.h"

namespace vorlix {

Map groupListRequest(bool includeAdminInfo);

}  // namespace vorlix

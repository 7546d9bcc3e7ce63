/*
 * Builds the group-list request; subgroups are always included, admin info only when asked.
 */
#include "message_type/group_list_request.h"

namespace vorlix {

Map groupListRequest(bool includeAdminInfo) {
  return Map{{"Message-Type", "group-list-request"},
             {"Include-Admin-Info", includeAdminInfo},
             {"Include-Subgroups", true}};
}

}  // namespace vorlix

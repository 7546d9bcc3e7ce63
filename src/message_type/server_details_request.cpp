/*
 * Builds the fixed server-details request; it takes no input.
 */
#include "message_type/server_details_request.h"

namespace vorlix {

Map serverDetailsRequest() {
  return Map{{"Message-Type", "server-details-request"},
             {"Include-Events", true},
             {"Include-Subgroups", true}};
}

}  // namespace vorlix

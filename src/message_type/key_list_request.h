#pragma once
// The "key-list-request" for the registered keys of participants.

#include <string>
#include <vector>

#include "utils/value.h"

namespace vorlix {

Map keyListRequest(const std::vector<std::string>& participantIds);

}  // namespace vorlix

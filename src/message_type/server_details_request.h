#pragma once
// The "server-details-request": asks for the server's details with its
// events and subgroups.

#include "utils/value.h"

namespace vorlix {

Map serverDetailsRequest();

}  // namespace vorlix

#pragma once
// The "participant-details-request": the keys the server holds for an account.

#include "utils/value.h"

namespace vorlix {

class Account;

Map participantDetailsRequest(const Account& account);

}  // namespace vorlix

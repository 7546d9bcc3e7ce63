/*
 * Builds the participant-details request; an account without a user id sends a null
 * Participant-Id.
 */
#include "message_type/participant_details_request.h"

#include "objects/account.h"

namespace vorlix {

Map participantDetailsRequest(const Account& account) {
  return Map{{"Message-Type", "participant-details-request"},
             {"Participant-Id", account.userId ? Value(*account.userId) : Value()}};
}

}  // namespace vorlix

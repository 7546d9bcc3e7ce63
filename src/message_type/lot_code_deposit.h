#pragma once
// The "lot-code-deposit" of one participation code for a member, encrypted
// from the administrator's account for the member's key. It travels only
// as a signed text inside an envelope.

#include <optional>
#include <string_view>

#include "utils/crypt/my_ec_crypt.h"
#include "utils/value.h"

namespace vorlix {

class Account;
class VotingEvent;

// None when the code cannot be encrypted for the member.
std::optional<Map> lotCodeDeposit(std::string_view participantId, const VotingEvent& event,
                                  std::string_view lotCode, const Account& admin,
                                  const std::optional<PublicKey>& memberX);

}  // namespace vorlix

#pragma once
// The "lot-request" that redeems a participation code, the code encrypted
// for the server by the temporary account that signs the request.

#include <optional>
#include <string_view>

#include "utils/value.h"

namespace vorlix {

class Account;
class VotingEvent;
class VotingServer;

// None when the code cannot be encrypted for the server.
std::optional<Map> lotRequest(const VotingEvent& event, std::string_view lotCode,
                              const Account& sender, const VotingServer& server);

}  // namespace vorlix

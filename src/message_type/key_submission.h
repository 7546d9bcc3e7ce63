#pragma once
// The "key-submission" that registers an account's keys with the server,
// its credential encrypted for the server.

#include <optional>

#include "utils/value.h"

namespace vorlix {

class Account;
class VotingServer;

// "Credential~" only when the account holds a credential, "Event-Id" only
// for an account bound to an event; none when the credential cannot be
// encrypted for the server.
std::optional<Map> keySubmission(const Account& account, const VotingServer& server);

}  // namespace vorlix

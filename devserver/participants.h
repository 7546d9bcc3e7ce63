#pragma once
// Participant ids by an event's naming rules.

#include <string>

#include "database.h"

namespace vorlix::devserver {

// The next free participant id of the event; throws Refusal(409) when the
// counter width is used up.
std::string newParticipantId(Database& db, const EventRow& event);

// A participant id for an account not bound to an event (registered through
// the key manager or with a verification code), e.g. "t000017".
std::string newWalletParticipantId(Database& db);

}  // namespace vorlix::devserver

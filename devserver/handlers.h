#pragma once
// The handlers of the voting-server endpoint, one per message type, grouped
// by family in server_messages, group_messages, event_messages,
// voting_messages, ballot_messages, lot_messages and admin_messages.

#include "database.h"
#include "request.h"

namespace vorlix::devserver {

using Handler = Answer (*)(ServerContext& ctx, const Request& request);

// Identity and server.
Answer serverDetails(ServerContext& ctx, const Request& request);
Answer participantDetails(ServerContext& ctx, const Request& request);
Answer keySubmission(ServerContext& ctx, const Request& request);
// Browsing.
Answer groupList(ServerContext& ctx, const Request& request);
Answer eventList(ServerContext& ctx, const Request& request);
Answer eventDetails(ServerContext& ctx, const Request& request);
Answer votingList(ServerContext& ctx, const Request& request);
Answer votingDetails(ServerContext& ctx, const Request& request);
// Taking part.
Answer ballot(ServerContext& ctx, const Request& request);
Answer lotRequest(ServerContext& ctx, const Request& request);
// Administration.
Answer multiRegistration(ServerContext& ctx, const Request& request);
Answer lotInvalidation(ServerContext& ctx, const Request& request);
Answer eventDefinition(ServerContext& ctx, const Request& request);
Answer eventUpdate(ServerContext& ctx, const Request& request);
Answer votingDefinition(ServerContext& ctx, const Request& request);
Answer votingUpdate(ServerContext& ctx, const Request& request);
Answer votingStart(ServerContext& ctx, const Request& request);
Answer votingEnd(ServerContext& ctx, const Request& request);
Answer voteCount(ServerContext& ctx, const Request& request);
Answer keyList(ServerContext& ctx, const Request& request);
Answer envelope(ServerContext& ctx, const Request& request);

// Shared steps.
Answer ok(Map body = {});
EventRow requireEvent(ServerContext& ctx, const Request& request);
VotingRow requireVoting(ServerContext& ctx, const Request& request, const EventRow& event);
// Refuses with 403 unless the signer administers the event.
void requireEventAdmin(ServerContext& ctx, const Request& request, const EventRow& event);
// Opens an encrypted field sent by the signer; refuses with 400.
std::string decryptField(ServerContext& ctx, const Request& request, std::string_view key);

}  // namespace vorlix::devserver

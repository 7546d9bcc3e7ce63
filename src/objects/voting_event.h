#pragma once
// One event ("Veranstaltung") on a voting server with its votings, and the
// requests that refresh it.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/client_data.h"
#include "objects/lot_code_rules.h"
#include "objects/voting.h"
#include "objects/voting_count.h"
#include "utils/date_time.h"
#include "utils/value.h"

namespace vorlix {

class Account;
class VotingServer;

class VotingEvent {
 public:
  // A new event, not yet read: dated now, with an estimated turnout of -1.
  VotingEvent();

  // Event ids begin with the id of their group followed by "/"; empty for
  // an event not yet defined on the server.
  std::string eventId;
  std::string name;
  std::optional<DateTime> date;
  bool administrable = false;
  bool lotCodes = false;
  bool paperLots = false;
  int64_t estimatedTurnout = -1;
  NamingValues namingValues;
  LotCodeValues lotCodeValues;
  CredentialValues credentialValues;
  VotingCount votingCount;
  std::vector<Voting> votings;
  ClientData clientData;
  std::vector<std::string> admins;
  int64_t lotsCreated = 0;
  int64_t lotsRedeemed = 0;
  int64_t keysSubmitted = 0;
  // The address of the server entry the event came from.
  std::string serverUrl;

  // A new event read from an answer ("id" required), from serverUrl.
  // Throws RecordError when the map cannot be read.
  static VotingEvent parse(const Value& map, const std::string& serverUrl);
  // The same; none (logged) when the event cannot be read.
  static std::optional<VotingEvent> fromMap(const Value& map, const std::string& serverUrl,
                                            std::string* error = nullptr);
  // Updates this event from an answer; its id stays. On failure (logged)
  // the event is left as it was and false is returned.
  bool updateFromMap(const Value& map, std::string* error = nullptr);

  // Puts the votings named by clientData.votingSortOrder first, in that
  // order, the others after them as received; then the sort order lists
  // all votings.
  void sortVotings();
  // Replaces clientData.votingSortOrder by the ids of the votings in order.
  void updateClientDataVotingOrder();

  // Names of the event's code and member stores (without the wallet suffix).
  [[nodiscard]] std::string eventBoxLotCodes() const;
  [[nodiscard]] std::string eventBoxParticipants() const;

  // The requests below never write into this event: it may be replaced or
  // gone by the time an answer arrives. Each answer carries what it read as
  // the response's payload, and the caller applies it to the event it holds.
  //
  // event-details-request, unsigned; a 200 answer carries the refreshed
  // event (with its counters and sorted votings) as a VotingEvent payload.
  // An answer that cannot be read becomes an error (status 500) without one.
  Task<ServerResponse> sEventDetailsRequest(const VotingServer& server,
                                            const Account* account) const;
  // Takes the details of a response of sEventDetailsRequest for this event:
  // everything but the id and server, the administrators added to those
  // already listed. False (the event unchanged) when the response carries
  // no details or those of another event.
  [[nodiscard]] bool applyEventDetails(const ServerResponse& response);
  // voting-list-request for votings of every status, unsigned. A 200 answer
  // carries a std::vector<Voting> payload; the event keeps its votings until
  // the caller applies it, so a failed request leaves them as they were.
  Task<ServerResponse> sVotingListRequest(const VotingServer& server, const Account* account) const;
  // Takes the votings of a response of sVotingListRequest; false (the event
  // unchanged) when the response carries none.
  [[nodiscard]] bool applyVotingList(const ServerResponse& response);
  // The event-update-request that carries only the voting sort order, signed.
  Task<ServerResponse> sendUpdateRequestClientData(const VotingServer& server,
                                                   const Account& account) const;

 private:
  void readFields(const Map& map);
  // The answer of an event-details request for the event eventId of
  // serverUrl, read into a new record as payload.
  static Task<ServerResponse> _readEventDetails(Task<ServerResponse> exchange, std::string eventId,
                                                std::string serverUrl);
  static Task<ServerResponse> _readVotingList(Task<ServerResponse> exchange);
};

}  // namespace vorlix

#pragma once
// One event ("Veranstaltung") on a voting server with its votings, and the
// requests that refresh it.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "async/task.h"
#include "controller/server_response.h"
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

  // The requests below update this event when they end: it must outlive them.
  //
  // event-details-request, unsigned; on 200 the event, its counters and its
  // votings are refreshed. An answer that cannot be read leaves the event as
  // it was and becomes an error (status 500).
  Task<ServerResponse> sEventDetailsRequest(const VotingServer& server, const Account* account);
  // voting-list-request for votings of every status, unsigned; votings are
  // emptied before sending and refilled from a 200 answer.
  Task<ServerResponse> sVotingListRequest(const VotingServer& server, const Account* account);
  // The event-update-request that carries only the voting sort order, signed.
  Task<ServerResponse> sendUpdateRequestClientData(const VotingServer& server,
                                                   const Account& account) const;

 private:
  void readFields(const Map& map);
};

}  // namespace vorlix

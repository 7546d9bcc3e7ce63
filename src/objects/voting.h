#pragma once
// One voting ("Abstimmung") of an event, the ballot being filled in on this
// device, and the requests that fetch or change a voting.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/client_data.h"
#include "objects/vote.h"
#include "objects/voting_option.h"
#include "objects/voting_result.h"
#include "utils/date_time.h"
#include "utils/value.h"
#include "utils/voting_status_icon.h"

namespace vorlix {

class Account;
class VotingEvent;
class VotingServer;

class Voting {
 public:
  // A new voting: no id, empty name, title and status, no type.
  std::optional<std::string> id;
  std::string name;
  std::string title;
  std::string status;
  std::optional<std::string> type;
  ClientData clientData;
  std::vector<VotingOption> options;
  std::vector<std::string> admins;
  VotingResult votingResult;
  std::optional<DateTime> periodStart;
  std::optional<DateTime> periodEnd;
  // The ballot in progress; never read from the server.
  std::vector<Vote> votes;

  // Reads a voting of a server answer. Options and admin entries that cannot
  // be read are skipped (logged); any other failure throws RecordError.
  static Voting parse(const Value& map);
  // The same; none (logged) when the voting cannot be read.
  static std::optional<Voting> fromMap(const Value& map, std::string* error = nullptr);
  // Reads a voting export file: its "Voting-Data" with the id from
  // "Voting-Id". None for any other text; never fails.
  static std::optional<Voting> fromYamlString(std::string_view text);

  // True when the voting is known to the server (an id that is not empty).
  [[nodiscard]] bool hasId() const { return id && !id->empty(); }

  [[nodiscard]] std::string typeTitle() const;
  [[nodiscard]] std::string statusText() const;
  [[nodiscard]] VotingStatusIcon statusIcon() const;
  // SHA-1 in Base64 over the editable content; compared to notice changes.
  [[nodiscard]] std::string hash() const;

  // "Voting-Data" as the definition and update requests send it.
  [[nodiscard]] Map toVotingData() const;

  // The ballot in progress.
  [[nodiscard]] const Vote* vote(std::string_view optionId) const;
  void setVoteSingle(const std::string& optionId);
  // Selects or deselects an option of a multiple-choice voting; false when
  // selecting would exceed the number of choices the type allows.
  bool setVoteMulti(const std::string& optionId, bool selected);
  void setVoteValued(const std::string& optionId, int64_t value);

  // The requests read this voting and their arguments before they return;
  // neither needs to outlive the returned task.
  //
  // voting-details-request, unsigned; on 200 a voting read from "Voting-Data"
  // becomes the response's payload.
  Task<ServerResponse> sVotingDetailRequest(const VotingServer& server, const Account* account,
                                            const VotingEvent& event) const;
  // The same, signed by the participant's event account, as the ballot
  // screen asks for the voting it is about to answer.
  Task<ServerResponse> sVotingDetailRequestSigned(const VotingServer& server,
                                                  const Account& account,
                                                  const VotingEvent& event) const;
  // The ballot message with the votes of this voting, signed by the event
  // account. The message is built before anything is awaited.
  Task<ServerResponse> sendBallot(const VotingServer& server, const Account& account,
                                  const VotingEvent& event) const;
  // By status: "idle" starts, "open" ends, "closed" counts the voting; any
  // other status sends nothing and gives an empty response.
  Task<ServerResponse> sendStatusChangeRequest(const VotingServer& server, const VotingEvent& event,
                                               const Account& account) const;
  // voting-definition for a voting without id, voting-update-request otherwise.
  Task<ServerResponse> sendDefinitionOrUpdateRequest(const VotingServer& server,
                                                     const Account& account,
                                                     const VotingEvent& event) const;

 private:
  static Task<ServerResponse> _readVotingDetails(Task<ServerResponse> exchange);
};

}  // namespace vorlix

#pragma once
// The server's state in one SQLite file: groups, events, votings,
// participants and their keys, participation codes, ballots, code deposits,
// administrator rights and the key manager's people. Secrets that the server
// only has to recognise again (participation codes, credentials, login
// passwords) are kept as salted hashes, never in the clear.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sql.h"
#include "utils/crypt/bytes.h"
#include "utils/value.h"

namespace vorlix::devserver {

struct GroupRow {
  std::string id;
  std::string name;
  std::optional<std::string> parentId;
};

struct EventRow {
  std::string id;
  std::string groupId;
  std::string name;
  std::optional<std::string> date;  // yyyy-MM-dd
  int64_t estimatedTurnout = 0;
  bool lotCodes = false;
  bool paperLots = false;
  Map namingRules;
  Map credentialRules;
  Map lotCodeRules;
  std::string clientData;  // YAML text, stored as the client sent it
  std::string createdBy;
  std::string modifiedBy;
  std::string createdOn;
  std::string modifiedOn;
};

struct VotingRow {
  std::string id;
  std::string eventId;
  std::string name;
  std::string title;
  std::string type;
  std::string status = "idle";
  std::optional<std::string> periodStart;  // yyyy-MM-ddTHH:mm:ss, local time
  std::optional<std::string> periodEnd;
  std::string clientData;
  List options;  // maps with "id", "name", "client_data"
  std::optional<Map> result;
  std::string createdBy;
  std::string modifiedBy;
  std::string createdOn;
  std::string modifiedOn;
};

struct ParticipantRow {
  std::string id;
  std::optional<std::string> eventId;
  std::optional<std::string> credentialHash;
  bool credentialUsed = false;
  std::optional<std::string> publicKey;
};

struct CodeRow {
  std::string hash;
  std::string eventId;
  std::string status;  // "active", "redeemed", "invalidated"
  std::optional<std::string> participantId;
};

struct VotingCounts {
  int64_t idle = 0, open = 0, closed = 0, finished = 0;
};

struct ProfileRow {
  std::string id;
  std::string username;
  std::string salt;
  std::string passwordHash;
  std::string email;
  std::optional<std::string> memberId;
  std::optional<std::string> participantId;
};

struct SessionRow {
  std::string id;
  std::optional<std::string> profileId;
  bool confirmed = false;
};

// Hex SHA-256 of scope, a line break and the secret: the stored form of a
// secret that only has to be recognised again.
std::string hashSecret(std::string_view scope, std::string_view secret);
// Constant-time comparison of two stored hashes.
bool sameHash(std::string_view a, std::string_view b);
// Local time "yyyy-MM-ddTHH:mm:ss".
std::string nowLocal();

class Database {
 public:
  explicit Database(const std::filesystem::path& file);

  SqlDatabase& sql() { return _sql; }

  std::optional<std::string> meta(std::string_view key);
  void setMeta(std::string_view key, std::string_view value);

  // Server identity: X25519 private key and Ed25519 seed.
  bool loadServerKeys(SecureBytes& xPrivate, SecureBytes& edSeed);
  void saveServerKeys(const SecureBytes& xPrivate, const SecureBytes& edSeed);

  std::vector<GroupRow> groups();
  std::optional<GroupRow> group(std::string_view id);
  void addGroup(const GroupRow& group);

  void addGroupAdmin(std::string_view groupId, std::string_view participantId);
  void addEventAdmin(std::string_view eventId, std::string_view participantId);
  // Administers the group, or a group above it.
  bool isGroupAdmin(std::string_view participantId, std::string_view groupId);
  // Administers the event, or the group that holds it (or one above).
  bool isEventAdmin(std::string_view participantId, const EventRow& event);
  bool hasAnyAdminRight(std::string_view participantId);
  std::vector<std::string> eventAdmins(std::string_view eventId);

  std::vector<EventRow> eventsOfGroup(std::string_view groupId);
  std::optional<EventRow> event(std::string_view id);
  // Gives the event its id (group id + "/" + a number) and stores it.
  std::string insertEvent(EventRow event);
  void updateEvent(const EventRow& event);
  // The next free number for participant ids of the event.
  int64_t takeParticipantCounter(std::string_view eventId);

  std::vector<VotingRow> votingsOfEvent(std::string_view eventId, std::string_view status = "all");
  std::optional<VotingRow> voting(std::string_view eventId, std::string_view votingId);
  std::string insertVoting(VotingRow voting);
  void updateVoting(const VotingRow& voting);
  VotingCounts votingCounts(std::string_view eventId);
  // Starts and ends votings whose planned start or end has passed.
  void applySchedule(std::string_view now);

  std::optional<ParticipantRow> participant(std::string_view id);
  std::optional<ParticipantRow> participantByKey(std::string_view publicKey);
  bool participantExists(std::string_view id);
  void insertParticipant(const ParticipantRow& participant);
  void setCredential(std::string_view participantId, std::string_view credentialHash);
  void registerKey(std::string_view participantId, std::string_view publicKey);
  int64_t keysSubmitted(std::string_view eventId);

  bool codeExists(std::string_view hash);
  void insertCode(std::string_view hash, std::string_view eventId);
  std::optional<CodeRow> code(std::string_view hash);
  void redeemCode(std::string_view hash, std::string_view participantId);
  void invalidateCode(std::string_view hash);
  int64_t codesCreated(std::string_view eventId);
  int64_t codesRedeemed(std::string_view eventId);

  // One ballot per participant and voting; a later one replaces the earlier.
  void putBallot(std::string_view votingId, std::string_view participantId, const List& votes);
  std::vector<List> ballots(std::string_view votingId);

  void putDeposit(std::string_view eventId, std::string_view participantId,
                  std::string_view lotCodeEnc, std::string_view depositor,
                  std::string_view depositorKey);
  int64_t depositCount(std::string_view eventId);

  std::optional<ProfileRow> profile(std::string_view id);
  std::optional<ProfileRow> profileByUsername(std::string_view username);
  std::optional<ProfileRow> profileByMemberId(std::string_view memberId);
  void insertProfile(const ProfileRow& profile);
  void setProfileParticipant(std::string_view profileId, std::string_view participantId);

  std::optional<SessionRow> session(std::string_view id);
  void insertSession(std::string_view id);
  void setSessionProfile(std::string_view id, const std::optional<std::string>& profileId);
  void setSessionConfirmed(std::string_view id, bool confirmed);

 private:
  void createSchema();
  SqlDatabase _sql;
};

}  // namespace vorlix::devserver

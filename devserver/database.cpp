/*
 * Keeps groups, events, participants, votings, lot codes, ballots, deposits and the km_profiles
 * and km_sessions rows in SQL tables created at construction. Most methods prepare one statement,
 * bind parameters by position and step it. Rows come back as structs through the read helpers,
 * whose column indices must follow the matching column lists. Rules, options, results and ballots
 * are stored as JSON text and parsed on reading; JSON of the wrong shape is dropped. Timestamps
 * are nowLocal text. Admin rights combine direct event rights with rights inherited up the group
 * tree.
 */
#include "database.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <ctime>

#include "json_value.h"

namespace vorlix::devserver {

namespace {

// Every statement uses IF NOT EXISTS, so running it on an existing file adds only missing tables
// and keeps the data. server_keys holds at most one row (id = 1). votings get integer ids while
// ballots store voting_id as text, which is why voting lookups cast id to text.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS server_keys(
  id INTEGER PRIMARY KEY CHECK(id = 1), x_private TEXT NOT NULL, ed_seed TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS groups(
  id TEXT PRIMARY KEY, name TEXT NOT NULL, parent_id TEXT REFERENCES groups(id),
  position INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS participants(
  id TEXT PRIMARY KEY, event_id TEXT, credential_hash TEXT,
  credential_used INTEGER NOT NULL DEFAULT 0, public_key TEXT UNIQUE, registered_on TEXT);
CREATE TABLE IF NOT EXISTS group_admins(
  group_id TEXT NOT NULL REFERENCES groups(id), participant_id TEXT NOT NULL,
  PRIMARY KEY(group_id, participant_id));
CREATE TABLE IF NOT EXISTS events(
  id TEXT PRIMARY KEY, group_id TEXT NOT NULL REFERENCES groups(id), seq INTEGER NOT NULL,
  name TEXT NOT NULL, date TEXT, estimated_turnout INTEGER NOT NULL,
  lot_codes INTEGER NOT NULL, paper_lots INTEGER NOT NULL,
  naming_rules TEXT NOT NULL, credential_rules TEXT NOT NULL, lot_code_rules TEXT NOT NULL,
  client_data TEXT NOT NULL, next_participant INTEGER NOT NULL DEFAULT 1,
  created_by TEXT NOT NULL, modified_by TEXT NOT NULL,
  created_on TEXT NOT NULL, modified_on TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS event_admins(
  event_id TEXT NOT NULL REFERENCES events(id), participant_id TEXT NOT NULL,
  PRIMARY KEY(event_id, participant_id));
CREATE TABLE IF NOT EXISTS votings(
  id INTEGER PRIMARY KEY AUTOINCREMENT, event_id TEXT NOT NULL REFERENCES events(id),
  name TEXT NOT NULL, title TEXT NOT NULL, type TEXT NOT NULL, status TEXT NOT NULL,
  period_start TEXT, period_end TEXT, client_data TEXT NOT NULL, options TEXT NOT NULL,
  result TEXT, created_by TEXT NOT NULL, modified_by TEXT NOT NULL,
  created_on TEXT NOT NULL, modified_on TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS lot_codes(
  hash TEXT PRIMARY KEY, event_id TEXT NOT NULL REFERENCES events(id),
  status TEXT NOT NULL, participant_id TEXT);
CREATE TABLE IF NOT EXISTS ballots(
  voting_id TEXT NOT NULL, participant_id TEXT NOT NULL, votes TEXT NOT NULL,
  cast_on TEXT NOT NULL, PRIMARY KEY(voting_id, participant_id));
CREATE TABLE IF NOT EXISTS deposits(
  event_id TEXT NOT NULL, participant_id TEXT NOT NULL, lot_code_enc TEXT NOT NULL,
  depositor TEXT NOT NULL, depositor_key TEXT NOT NULL, deposited_on TEXT NOT NULL,
  PRIMARY KEY(event_id, participant_id));
CREATE TABLE IF NOT EXISTS km_profiles(
  id TEXT PRIMARY KEY, username TEXT NOT NULL UNIQUE, salt TEXT NOT NULL,
  password_hash TEXT NOT NULL, email TEXT NOT NULL, member_id TEXT UNIQUE,
  participant_id TEXT);
CREATE TABLE IF NOT EXISTS km_sessions(
  id TEXT PRIMARY KEY, profile_id TEXT, confirmed INTEGER NOT NULL DEFAULT 0,
  created_on TEXT NOT NULL);
)";

// Text that does not parse to a JSON object reads as an empty map, rather than failing the read.
Map mapFromJson(const std::string& text) {
  Value value = fromJsonText(text);
  if (auto* map = value.map()) return *map;
  return {};
}

GroupRow readGroup(const Statement& s) { return {s.text(0), s.text(1), s.optText(2)}; }

// readEvent reads these columns by index, so this list and that function must change together.
constexpr const char* kEventColumns =
    "id, group_id, name, date, estimated_turnout, lot_codes, paper_lots, naming_rules, "
    "credential_rules, lot_code_rules, client_data, created_by, modified_by, created_on, "
    "modified_on";

EventRow readEvent(const Statement& s) {
  EventRow e;
  e.id = s.text(0);
  e.groupId = s.text(1);
  e.name = s.text(2);
  e.date = s.optText(3);
  e.estimatedTurnout = s.integer(4);
  // Booleans are stored as integers; any non-zero value reads as true.
  e.lotCodes = s.integer(5) != 0;
  e.paperLots = s.integer(6) != 0;
  e.namingRules = mapFromJson(s.text(7));
  e.credentialRules = mapFromJson(s.text(8));
  e.lotCodeRules = mapFromJson(s.text(9));
  e.clientData = s.text(10);
  e.createdBy = s.text(11);
  e.modifiedBy = s.text(12);
  e.createdOn = s.text(13);
  e.modifiedOn = s.text(14);
  return e;
}

// Paired by index with readVoting, in the same way as kEventColumns with readEvent.
constexpr const char* kVotingColumns =
    "id, event_id, name, title, type, status, period_start, period_end, client_data, options, "
    "result, created_by, modified_by, created_on, modified_on";

VotingRow readVoting(const Statement& s) {
  VotingRow v;
  v.id = s.text(0);
  v.eventId = s.text(1);
  v.name = s.text(2);
  v.title = s.text(3);
  v.type = s.text(4);
  v.status = s.text(5);
  v.periodStart = s.optText(6);
  v.periodEnd = s.optText(7);
  v.clientData = s.text(8);
  // Options text that is not a JSON list leaves v.options untouched; a NULL or non-object result
  // leaves v.result unset.
  Value options = fromJsonText(s.text(9));
  if (auto* list = options.list()) v.options = *list;
  if (auto result = s.optText(10)) {
    Value parsed = fromJsonText(*result);
    if (auto* map = parsed.map()) v.result = *map;
  }
  v.createdBy = s.text(11);
  v.modifiedBy = s.text(12);
  v.createdOn = s.text(13);
  v.modifiedOn = s.text(14);
  return v;
}

// Indices follow kParticipantColumns; registered_on is not selected.
ParticipantRow readParticipant(const Statement& s) {
  return {s.text(0), s.optText(1), s.optText(2), s.integer(3) != 0, s.optText(4)};
}

constexpr const char* kParticipantColumns =
    "id, event_id, credential_hash, credential_used, public_key";

// Indices follow kProfileColumns, declared just below.
ProfileRow readProfile(const Statement& s) {
  return {s.text(0), s.text(1), s.text(2), s.text(3), s.text(4), s.optText(5), s.optText(6)};
}

constexpr const char* kProfileColumns =
    "id, username, salt, password_hash, email, member_id, participant_id";

}  // namespace

// SHA-256 over scope, a newline and the secret, returned as hex. The scope keeps equal secrets of
// different kinds apart. The joined copy holding the secret is wiped before returning.
std::string hashSecret(std::string_view scope, std::string_view secret) {
  std::string input;
  input.reserve(scope.size() + 1 + secret.size());
  input.append(scope).append("\n").append(secret);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr);
  OPENSSL_cleanse(input.data(), input.size());
  return toHex({digest, length});
}

// CRYPTO_memcmp takes the same time wherever the bytes differ. Texts of different length are
// unequal without a byte comparison.
bool sameHash(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Fixed-width, zero-padded "%Y-%m-%dT%H:%M:%S" text of 19 characters, without a zone. Two such
// stamps therefore sort as text in the same order as in time, which applySchedule relies on.
std::string nowLocal() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

Database::Database(const std::filesystem::path& file) : _sql(file) { createSchema(); }

void Database::createSchema() { _sql.exec(kSchema); }

// nullopt when the key was never set.
std::optional<std::string> Database::meta(std::string_view key) {
  auto s = _sql.prepare("SELECT value FROM meta WHERE key = ?");
  s.bind(1, key);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

// REPLACE turns the insert into an upsert: setting a key again overwrites its value.
void Database::setMeta(std::string_view key, std::string_view value) {
  auto s = _sql.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)");
  s.bind(1, key).bind(2, value).run();
}

// Returns false when there is no row, or when either column is not hex for exactly 32 bytes; the
// outputs are then left as they were. The plain Bytes copies are wiped once the SecureBytes have
// been built from them.
bool Database::loadServerKeys(SecureBytes& xPrivate, SecureBytes& edSeed) {
  auto s = _sql.prepare("SELECT x_private, ed_seed FROM server_keys WHERE id = 1");
  if (!s.step()) return false;
  Bytes x, ed;
  if (!fromHex(s.text(0), x) || !fromHex(s.text(1), ed) || x.size() != 32 || ed.size() != 32) {
    return false;
  }
  xPrivate = SecureBytes(x);
  edSeed = SecureBytes(ed);
  OPENSSL_cleanse(x.data(), x.size());
  OPENSSL_cleanse(ed.data(), ed.size());
  return true;
}

// Stored as hex in the single row with id 1; a second save replaces the first pair.
void Database::saveServerKeys(const SecureBytes& xPrivate, const SecureBytes& edSeed) {
  auto s =
      _sql.prepare("INSERT OR REPLACE INTO server_keys(id, x_private, ed_seed) VALUES(1, ?, ?)");
  s.bind(1, toHex(xPrivate.span())).bind(2, toHex(edSeed.span())).run();
}

std::vector<GroupRow> Database::groups() {
  std::vector<GroupRow> rows;
  // Sorted by position, then id, which lists groups in the order they were added.
  auto s = _sql.prepare("SELECT id, name, parent_id FROM groups ORDER BY position, id");
  while (s.step()) rows.push_back(readGroup(s));
  return rows;
}

std::optional<GroupRow> Database::group(std::string_view id) {
  auto s = _sql.prepare("SELECT id, name, parent_id FROM groups WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return readGroup(s);
}

void Database::addGroup(const GroupRow& group) {
  // position is the number of groups before this insert, so the first group gets 0, the second 1,
  // and so on.
  auto s = _sql.prepare(
      "INSERT INTO groups(id, name, parent_id, position) "
      "VALUES(?, ?, ?, (SELECT COUNT(*) FROM groups))");
  s.bind(1, group.id).bind(2, group.name).bind(3, group.parentId).run();
}

void Database::addGroupAdmin(std::string_view groupId, std::string_view participantId) {
  // OR IGNORE together with the composite primary key makes granting the same right twice a no-op.
  auto s =
      _sql.prepare("INSERT OR IGNORE INTO group_admins(group_id, participant_id) VALUES(?, ?)");
  s.bind(1, groupId).bind(2, participantId).run();
}

void Database::addEventAdmin(std::string_view eventId, std::string_view participantId) {
  // Duplicates are ignored, as in addGroupAdmin.
  auto s =
      _sql.prepare("INSERT OR IGNORE INTO event_admins(event_id, participant_id) VALUES(?, ?)");
  s.bind(1, eventId).bind(2, participantId).run();
}

bool Database::isGroupAdmin(std::string_view participantId, std::string_view groupId) {
  // Walks up the group tree; the depth limit guards against a cycle.
  std::optional<std::string> current{std::string(groupId)};
  // At most 32 levels are checked, the start group included. With c under b under a, and the
  // participant an admin of a, the row is found at depth 2. A group id without a row ends the walk
  // with false.
  for (int depth = 0; current && depth < 32; ++depth) {
    auto s = _sql.prepare("SELECT 1 FROM group_admins WHERE group_id = ? AND participant_id = ?");
    s.bind(1, *current).bind(2, participantId);
    if (s.step()) return true;
    auto g = group(*current);
    current = g ? g->parentId : std::nullopt;
  }
  return false;
}

// True for a right on the event itself, or on its group or any ancestor group through
// isGroupAdmin.
bool Database::isEventAdmin(std::string_view participantId, const EventRow& event) {
  auto s = _sql.prepare("SELECT 1 FROM event_admins WHERE event_id = ? AND participant_id = ?");
  s.bind(1, event.id).bind(2, participantId);
  if (s.step()) return true;
  return isGroupAdmin(participantId, event.groupId);
}

bool Database::hasAnyAdminRight(std::string_view participantId) {
  // ?1 is bound once and used in both halves; a row in either table means true.
  auto s = _sql.prepare(
      "SELECT 1 FROM group_admins WHERE participant_id = ?1 "
      "UNION SELECT 1 FROM event_admins WHERE participant_id = ?1");
  s.bind(1, participantId);
  return s.step();
}

std::vector<std::string> Database::eventAdmins(std::string_view eventId) {
  std::vector<std::string> ids;
  auto s = _sql.prepare(
      "SELECT participant_id FROM event_admins WHERE event_id = ? ORDER BY participant_id");
  s.bind(1, eventId);
  while (s.step()) ids.push_back(s.text(0));
  return ids;
}

std::vector<EventRow> Database::eventsOfGroup(std::string_view groupId) {
  std::vector<EventRow> rows;
  auto s = _sql.prepare(std::string("SELECT ") + kEventColumns +
                        " FROM events WHERE group_id = ? ORDER BY seq");
  s.bind(1, groupId);
  while (s.step()) rows.push_back(readEvent(s));
  return rows;
}

std::optional<EventRow> Database::event(std::string_view id) {
  auto s = _sql.prepare(std::string("SELECT ") + kEventColumns + " FROM events WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return readEvent(s);
}

// The id passed in is ignored. The event gets the next seq of its group and the id
// "<group>/<seq>": with g/1 and g/2 present the next is g/3, and a group without events starts at
// 1. next_participant takes its default of 1.
std::string Database::insertEvent(EventRow e) {
  auto seqQuery = _sql.prepare("SELECT COALESCE(MAX(seq), 0) + 1 FROM events WHERE group_id = ?");
  seqQuery.bind(1, e.groupId);
  seqQuery.step();
  int64_t seq = seqQuery.integer(0);
  e.id = e.groupId + "/" + std::to_string(seq);
  auto s = _sql.prepare(
      "INSERT INTO events(id, group_id, seq, name, date, estimated_turnout, lot_codes, "
      "paper_lots, naming_rules, credential_rules, lot_code_rules, client_data, created_by, "
      "modified_by, created_on, modified_on) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?)");
  s.bind(1, e.id).bind(2, e.groupId).bind(3, seq).bind(4, e.name).bind(5, e.date);
  s.bind(6, e.estimatedTurnout).bind(7, e.lotCodes).bind(8, e.paperLots);
  s.bind(9, toJsonText(Value(e.namingRules))).bind(10, toJsonText(Value(e.credentialRules)));
  s.bind(11, toJsonText(Value(e.lotCodeRules))).bind(12, e.clientData);
  s.bind(13, e.createdBy).bind(14, e.modifiedBy).bind(15, e.createdOn).bind(16, e.modifiedOn);
  s.run();
  return e.id;
}

// Changes only the editable fields; id, group, seq, the creator fields and the participant counter
// stay as inserted.
void Database::updateEvent(const EventRow& e) {
  auto s = _sql.prepare(
      "UPDATE events SET name = ?, date = ?, estimated_turnout = ?, lot_codes = ?, "
      "paper_lots = ?, naming_rules = ?, credential_rules = ?, lot_code_rules = ?, "
      "client_data = ?, modified_by = ?, modified_on = ? WHERE id = ?");
  s.bind(1, e.name).bind(2, e.date).bind(3, e.estimatedTurnout).bind(4, e.lotCodes);
  s.bind(5, e.paperLots).bind(6, toJsonText(Value(e.namingRules)));
  s.bind(7, toJsonText(Value(e.credentialRules))).bind(8, toJsonText(Value(e.lotCodeRules)));
  s.bind(9, e.clientData).bind(10, e.modifiedBy).bind(11, e.modifiedOn).bind(12, e.id);
  s.run();
}

// Hands out each counter once. The update raises next_participant and RETURNING gives the value
// before the raise, so a new event yields 1, then 2, and so on. An unknown event id matches no row
// and throws SqlError.
int64_t Database::takeParticipantCounter(std::string_view eventId) {
  auto s = _sql.prepare(
      "UPDATE events SET next_participant = next_participant + 1 WHERE id = ? "
      "RETURNING next_participant - 1");
  s.bind(1, eventId);
  if (!s.step()) throw SqlError("unknown event");
  int64_t value = s.integer(0);
  s.run();
  return value;
}

// The status "all" matches every voting, any other value only that status. The AUTOINCREMENT id
// orders the result by insertion.
std::vector<VotingRow> Database::votingsOfEvent(std::string_view eventId, std::string_view status) {
  std::vector<VotingRow> rows;
  auto s = _sql.prepare(std::string("SELECT ") + kVotingColumns +
                        " FROM votings WHERE event_id = ?1 AND (?2 = 'all' OR status = ?2) "
                        "ORDER BY id");
  s.bind(1, eventId).bind(2, status);
  while (s.step()) rows.push_back(readVoting(s));
  return rows;
}

// The integer id is compared as text, so votingId must be its plain decimal form such as "7". A
// voting of another event is not found.
std::optional<VotingRow> Database::voting(std::string_view eventId, std::string_view votingId) {
  auto s = _sql.prepare(std::string("SELECT ") + kVotingColumns +
                        " FROM votings WHERE event_id = ? AND CAST(id AS TEXT) = ?");
  s.bind(1, eventId).bind(2, votingId);
  if (!s.step()) return std::nullopt;
  return readVoting(s);
}

// v.id is ignored; RETURNING gives the new AUTOINCREMENT id, returned as decimal text. A missing
// result is stored as NULL.
std::string Database::insertVoting(VotingRow v) {
  auto s = _sql.prepare(
      "INSERT INTO votings(event_id, name, title, type, status, period_start, period_end, "
      "client_data, options, result, created_by, modified_by, created_on, modified_on) "
      "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id");
  s.bind(1, v.eventId).bind(2, v.name).bind(3, v.title).bind(4, v.type).bind(5, v.status);
  s.bind(6, v.periodStart).bind(7, v.periodEnd).bind(8, v.clientData);
  s.bind(9, toJsonText(Value(v.options)));
  s.bind(10, v.result ? std::optional<std::string>(toJsonText(Value(*v.result))) : std::nullopt);
  s.bind(11, v.createdBy).bind(12, v.modifiedBy).bind(13, v.createdOn).bind(14, v.modifiedOn);
  s.step();
  std::string id = std::to_string(s.integer(0));
  s.run();
  return id;
}

// Matched by id and event together, so the id of another event's voting updates nothing.
void Database::updateVoting(const VotingRow& v) {
  auto s = _sql.prepare(
      "UPDATE votings SET name = ?, title = ?, type = ?, status = ?, period_start = ?, "
      "period_end = ?, client_data = ?, options = ?, result = ?, modified_by = ?, "
      "modified_on = ? WHERE CAST(id AS TEXT) = ? AND event_id = ?");
  s.bind(1, v.name).bind(2, v.title).bind(3, v.type).bind(4, v.status);
  s.bind(5, v.periodStart).bind(6, v.periodEnd).bind(7, v.clientData);
  s.bind(8, toJsonText(Value(v.options)));
  s.bind(9, v.result ? std::optional<std::string>(toJsonText(Value(*v.result))) : std::nullopt);
  s.bind(10, v.modifiedBy).bind(11, v.modifiedOn).bind(12, v.id).bind(13, v.eventId);
  s.run();
}

// One row comes back per status present. Statuses other than the four named are not counted, and
// absent ones keep their VotingCounts values.
VotingCounts Database::votingCounts(std::string_view eventId) {
  VotingCounts counts;
  auto s = _sql.prepare("SELECT status, COUNT(*) FROM votings WHERE event_id = ? GROUP BY status");
  s.bind(1, eventId);
  while (s.step()) {
    std::string status = s.text(0);
    int64_t n = s.integer(1);
    if (status == "idle") counts.idle = n;
    if (status == "open") counts.open = n;
    if (status == "closed") counts.closed = n;
    if (status == "finished") counts.finished = n;
  }
  return counts;
}

// Moves votings by their period. Idle votings whose start has come and whose end has not are
// opened; then open votings whose end has come are closed. Times compare as text, so periods must
// use the nowLocal format. With start 10:00, end 11:00 and now 10:30 an idle voting opens, and at
// 11:00 it closes. An idle voting without a start, or whose end has already passed, stays idle.
void Database::applySchedule(std::string_view now) {
  auto start = _sql.prepare(
      "UPDATE votings SET status = 'open', modified_on = ?1 WHERE status = 'idle' "
      "AND period_start IS NOT NULL AND period_start <= ?1 "
      "AND (period_end IS NULL OR period_end > ?1)");
  start.bind(1, now).run();
  auto end = _sql.prepare(
      "UPDATE votings SET status = 'closed', modified_on = ?1 WHERE status = 'open' "
      "AND period_end IS NOT NULL AND period_end <= ?1");
  end.bind(1, now).run();
}

std::optional<ParticipantRow> Database::participant(std::string_view id) {
  auto s = _sql.prepare(std::string("SELECT ") + kParticipantColumns +
                        " FROM participants WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return readParticipant(s);
}

// public_key is UNIQUE, so a key belongs to at most one participant.
std::optional<ParticipantRow> Database::participantByKey(std::string_view publicKey) {
  auto s = _sql.prepare(std::string("SELECT ") + kParticipantColumns +
                        " FROM participants WHERE public_key = ?");
  s.bind(1, publicKey);
  if (!s.step()) return std::nullopt;
  return readParticipant(s);
}

bool Database::participantExists(std::string_view id) { return participant(id).has_value(); }

// event_id, credential_hash and public_key may be null; registered_on stays unset until
// registerKey.
void Database::insertParticipant(const ParticipantRow& p) {
  auto s = _sql.prepare(
      "INSERT INTO participants(id, event_id, credential_hash, credential_used, public_key) "
      "VALUES(?, ?, ?, ?, ?)");
  s.bind(1, p.id).bind(2, p.eventId).bind(3, p.credentialHash).bind(4, p.credentialUsed);
  s.bind(5, p.publicKey).run();
}

// Resets credential_used, so the new credential can be used once more.
void Database::setCredential(std::string_view participantId, std::string_view credentialHash) {
  auto s =
      _sql.prepare("UPDATE participants SET credential_hash = ?, credential_used = 0 WHERE id = ?");
  s.bind(1, credentialHash).bind(2, participantId).run();
}

// Binding a key marks the credential as used and stamps the time. The UNIQUE public_key column
// rejects a key another participant already holds.
void Database::registerKey(std::string_view participantId, std::string_view publicKey) {
  auto s = _sql.prepare(
      "UPDATE participants SET public_key = ?, credential_used = 1, registered_on = ? "
      "WHERE id = ?");
  s.bind(1, publicKey).bind(2, nowLocal()).bind(3, participantId).run();
}

// Counts the event's participants that have a registered key.
int64_t Database::keysSubmitted(std::string_view eventId) {
  auto s = _sql.prepare(
      "SELECT COUNT(*) FROM participants WHERE event_id = ? AND public_key IS NOT NULL");
  s.bind(1, eventId);
  s.step();
  return s.integer(0);
}

bool Database::codeExists(std::string_view hash) { return code(hash).has_value(); }

// A new code starts active with no participant. The hash is the primary key, so inserting the same
// hash twice fails.
void Database::insertCode(std::string_view hash, std::string_view eventId) {
  auto s = _sql.prepare("INSERT INTO lot_codes(hash, event_id, status) VALUES(?, ?, 'active')");
  s.bind(1, hash).bind(2, eventId).run();
}

std::optional<CodeRow> Database::code(std::string_view hash) {
  auto s =
      _sql.prepare("SELECT hash, event_id, status, participant_id FROM lot_codes WHERE hash = ?");
  s.bind(1, hash);
  if (!s.step()) return std::nullopt;
  return CodeRow{s.text(0), s.text(1), s.text(2), s.optText(3)};
}

// Redeeming records which participant used the code.
void Database::redeemCode(std::string_view hash, std::string_view participantId) {
  auto s =
      _sql.prepare("UPDATE lot_codes SET status = 'redeemed', participant_id = ? WHERE hash = ?");
  s.bind(1, participantId).bind(2, hash).run();
}

void Database::invalidateCode(std::string_view hash) {
  auto s = _sql.prepare("UPDATE lot_codes SET status = 'invalidated' WHERE hash = ?");
  s.bind(1, hash).run();
}

int64_t Database::codesCreated(std::string_view eventId) {
  auto s = _sql.prepare("SELECT COUNT(*) FROM lot_codes WHERE event_id = ?");
  s.bind(1, eventId);
  s.step();
  return s.integer(0);
}

// Counts by participant_id, not by status. invalidateCode keeps participant_id, so a code that was
// redeemed and later invalidated still counts here.
int64_t Database::codesRedeemed(std::string_view eventId) {
  auto s = _sql.prepare(
      "SELECT COUNT(*) FROM lot_codes WHERE event_id = ? AND participant_id IS NOT NULL");
  s.bind(1, eventId);
  s.step();
  return s.integer(0);
}

// One ballot per participant and voting: voting again replaces the earlier votes and time.
void Database::putBallot(std::string_view votingId, std::string_view participantId,
                         const List& votes) {
  auto s = _sql.prepare(
      "INSERT OR REPLACE INTO ballots(voting_id, participant_id, votes, cast_on) "
      "VALUES(?, ?, ?, ?)");
  s.bind(1, votingId).bind(2, participantId).bind(3, toJsonText(Value(votes)));
  s.bind(4, nowLocal()).run();
}

// Rows whose votes text is not a JSON list are skipped. Ordering by participant id gives a stable
// order.
std::vector<List> Database::ballots(std::string_view votingId) {
  std::vector<List> result;
  auto s = _sql.prepare("SELECT votes FROM ballots WHERE voting_id = ? ORDER BY participant_id");
  s.bind(1, votingId);
  while (s.step()) {
    Value votes = fromJsonText(s.text(0));
    if (auto* list = votes.list()) result.push_back(*list);
  }
  return result;
}

// One deposit per event and participant; a later deposit replaces it and gets a new time.
void Database::putDeposit(std::string_view eventId, std::string_view participantId,
                          std::string_view lotCodeEnc, std::string_view depositor,
                          std::string_view depositorKey) {
  auto s = _sql.prepare(
      "INSERT OR REPLACE INTO deposits(event_id, participant_id, lot_code_enc, depositor, "
      "depositor_key, deposited_on) VALUES(?, ?, ?, ?, ?, ?)");
  s.bind(1, eventId).bind(2, participantId).bind(3, lotCodeEnc).bind(4, depositor);
  s.bind(5, depositorKey).bind(6, nowLocal()).run();
}

int64_t Database::depositCount(std::string_view eventId) {
  auto s = _sql.prepare("SELECT COUNT(*) FROM deposits WHERE event_id = ?");
  s.bind(1, eventId);
  s.step();
  return s.integer(0);
}

std::optional<ProfileRow> Database::profile(std::string_view id) {
  auto s =
      _sql.prepare(std::string("SELECT ") + kProfileColumns + " FROM km_profiles WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return readProfile(s);
}

// username and member_id are UNIQUE, so this lookup and profileByMemberId each find at most one
// profile.
std::optional<ProfileRow> Database::profileByUsername(std::string_view username) {
  auto s = _sql.prepare(std::string("SELECT ") + kProfileColumns +
                        " FROM km_profiles WHERE username = ?");
  s.bind(1, username);
  if (!s.step()) return std::nullopt;
  return readProfile(s);
}

std::optional<ProfileRow> Database::profileByMemberId(std::string_view memberId) {
  auto s = _sql.prepare(std::string("SELECT ") + kProfileColumns +
                        " FROM km_profiles WHERE member_id = ?");
  s.bind(1, memberId);
  if (!s.step()) return std::nullopt;
  return readProfile(s);
}

void Database::insertProfile(const ProfileRow& p) {
  auto s = _sql.prepare(
      "INSERT INTO km_profiles(id, username, salt, password_hash, email, member_id, "
      "participant_id) VALUES(?, ?, ?, ?, ?, ?, ?)");
  s.bind(1, p.id).bind(2, p.username).bind(3, p.salt).bind(4, p.passwordHash).bind(5, p.email);
  s.bind(6, p.memberId).bind(7, p.participantId).run();
}

void Database::setProfileParticipant(std::string_view profileId, std::string_view participantId) {
  auto s = _sql.prepare("UPDATE km_profiles SET participant_id = ? WHERE id = ?");
  s.bind(1, participantId).bind(2, profileId).run();
}

std::optional<SessionRow> Database::session(std::string_view id) {
  auto s = _sql.prepare("SELECT id, profile_id, confirmed FROM km_sessions WHERE id = ?");
  s.bind(1, id);
  if (!s.step()) return std::nullopt;
  return SessionRow{s.text(0), s.optText(1), s.integer(2) != 0};
}

// A new session has no profile and is unconfirmed.
void Database::insertSession(std::string_view id) {
  auto s = _sql.prepare("INSERT INTO km_sessions(id, created_on) VALUES(?, ?)");
  s.bind(1, id).bind(2, nowLocal()).run();
}

// Setting or clearing the profile also drops the confirmation, so each new binding must be
// confirmed again through setSessionConfirmed.
void Database::setSessionProfile(std::string_view id, const std::optional<std::string>& profileId) {
  auto s = _sql.prepare("UPDATE km_sessions SET profile_id = ?, confirmed = 0 WHERE id = ?");
  s.bind(1, profileId).bind(2, id).run();
}

void Database::setSessionConfirmed(std::string_view id, bool confirmed) {
  auto s = _sql.prepare("UPDATE km_sessions SET confirmed = ? WHERE id = ?");
  s.bind(1, confirmed).bind(2, id).run();
}

}  // namespace vorlix::devserver

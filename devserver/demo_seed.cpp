/*
 * Fills an empty database with a fixed demo: groups, wallet participants, key-manager logins,
 * members with registered keys, and events with codes, paper credentials, voters and votings in
 * every status. It also returns the secrets it handed out as JSON. seedDemo runs Seeder::run in
 * one transaction and writes the JSON to demo.json in the data directory. When the database
 * already has groups, it returns that file's content instead of seeding again. Seeder::event
 * builds each event from an EventPlan, and Seeder::voting adds each voting, storing fixedBallot
 * ballots for closed and finished votings and counting the finished ones. describeDemo turns the
 * JSON into German text for the console.
 */
#include "demo_seed.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "code_rules.h"
#include "counting.h"
#include "key_manager.h"
#include "participants.h"
#include "records.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/yaml_converter.h"

namespace vorlix::devserver {

namespace {

using Json = nlohmann::ordered_json;

// Written as createdBy and modifiedBy of every seeded event and voting.
constexpr const char* kAdmin = "demo";

struct TypeInfo {
  const char* type;
  const char* title;
};

// The order matters: kTypes[0] (yes/no) is the type of the many prepared votings and kTypes[4]
// (single choice) the type of the extra open voting in Seeder::event.
constexpr TypeInfo kTypes[] = {
    {"yes-no-rating", "Ja-Nein Abstimmung"},
    {"consensus-3", "Konsensierung (3 Punkte)"},
    {"consensus-5", "Konsensierung (5 Punkte)"},
    {"consensus-10", "Konsensierung (10 Punkte)"},
    {"single-choice", "Single Choice"},
    {"multiple-choice-2", "Multiple Choice (2)"},
    {"multiple-choice-3", "Multiple Choice (3)"},
    {"multiple-choice-4", "Multiple Choice (4)"},
    {"multiple-choice-all", "Multiple Choice (alle)"},
};

// Shifts the current time by whole days of 86400 seconds and formats the local date. A negative
// count gives a past date, so -30 yields the date thirty days ago. Sixteen characters hold the
// ten-character date and its terminator.
std::string dateInDays(int days) {
  std::time_t t = std::time(nullptr) + static_cast<std::time_t>(days) * 24 * 3600;
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

// The YAML that events and votings keep as clientData: a map of short description, description and
// data-rev 1.
std::string clientData(const std::string& shortDescription, const std::string& description = "") {
  Map map{{"short-description", shortDescription}, {"description", description}};
  map.set("data-rev", 1);
  return YamlConverter().toYaml(map);
}

// A random code from the credential alphabet with the given length and groupLength, joined by "-".
// Callers use (8, 4) for verification codes and (10, 0) or (12, 0) for passwords.
std::string secret(int64_t length, int64_t groupLength) {
  return makeCode(CodeRules{kCredentialChars, length, 0, groupLength, "-"});
}

// An option's client data; with a link for the "Mehr Infos" line.
std::string optionData(const std::string& shortDescription, bool withLink) {
  // Only the option at index 1 of a non-choice voting gets the link keys.
  Map map{{"short-description", shortDescription}, {"description", ""}};
  if (withLink) {
    map.set("link-name", "Festprogramm");
    map.set("link-url", "https://example.org/sommerfest");
  }
  map.set("data-rev", 1);
  return YamlConverter().toYaml(map);
}

// Option ids: most demo votings number their options, these types give them
// UUIDs (36 characters), as servers that make their ids that way do.
bool hasUuidOptions(const std::string& type) {
  return type == "consensus-10" || type == "multiple-choice-3";
}

// Fixed, so that the demo is the same on every start.
constexpr const char* kOptionUuids[] = {
    "7c9e6679-7425-40de-944b-e07fc1f90ae7", "1b4e28ba-2fa1-41d2-883f-0016d3cca427",
    "f47ac10b-58cc-4372-a567-0e02b2c3d479", "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d",
    "c56a4180-65aa-42ec-a945-5fd21dec0538"};

// A UUID index must be below five, the size of kOptionUuids. Choice votings have five options, so
// indexes 0 to 4 fit. Other votings get "0", "1", "2".
std::string optionIdFor(const std::string& type, size_t index) {
  return hasUuidOptions(type) ? kOptionUuids[index] : std::to_string(index);
}

// The number of participants who answered every ended voting of an event.
constexpr size_t kVoters = 11;
// One "Ratssitzung" event per day, 1 to 40 days ahead.
constexpr int kCouncilSessions = 40;
// The prepared votings of the long event.
constexpr int kManyVotings = 200;
// Members with keys for "Interne Einladungen", numbered from kFirstBulkMember:
// one more than a deposit envelope holds (999).
constexpr int kBulkMembers = 1000;
// Bulk member ids run from 20001 to 21000. The JSON records only the first id and the count, not
// each member.
constexpr int kFirstBulkMember = 20001;

// The fixed ballot of voter k (0 … kVoters-1), so that counted results are
// the same on every start: the first option of a rating voting gets a
// spread of values, the last only abstentions; the first two choices of a
// single-choice voting tie.
List fixedBallot(const VotingRow& voting, size_t k) {
  // k indexes the kVoters-long tables below, so an event's voter count must not exceed kVoters.
  // The plans here use kVoters or 0.
  const std::string& type = voting.type;
  const size_t n = voting.options.size();
  auto optionId = [&](size_t i) { return voting.options[i].asMap().get("id").asString(); };
  List votes;
  if (type == "single-choice") {
    // Voters 0–4 choose option 0, voters 5–9 option 1 and voter 10 option 2, giving counts of 5, 5
    // and 1.
    size_t choice = k < 5 ? 0 : k < 10 ? 1 : 2;
    votes.emplace_back(Map{{"id", optionId(choice)}, {"vote", 1}});
  } else if (type.starts_with("multiple-choice-")) {
    // Drops the 16 characters of "multiple-choice-"; for example, "multiple-choice-3" leaves "3".
    std::string rest = type.substr(16);
    size_t max = rest == "all" ? n : std::min(n, static_cast<size_t>(std::stoi(rest)));
    // Up to two consecutive options starting at k mod n. With five options, voter 4 picks options
    // 4 and 0.
    for (size_t i = 0; i < std::min<size_t>(2, max); ++i) {
      votes.emplace_back(Map{{"id", optionId((k + i) % n)}, {"vote", 1}});
    }
  } else {
    // Per type the first option's value of each voter: -1 stands for an abstention.
    static const int kYesNo[kVoters] = {1, 1, 1, 1, 1, 0, 0, 0, 0, 0, -1};
    static const int kConsensus3[kVoters] = {0, 0, 0, 0, 1, 1, 2, 2, -1, -1, -1};
    static const int kConsensus5[kVoters] = {0, 1, 1, 2, 2, 2, 3, 4, 4, -1, -1};
    static const int kConsensus10[kVoters] = {0, 1, 2, 3, 3, 5, 6, 8, 10, 10, -1};
    // Any type other than the three named ones takes the consensus-10 table and a top value of 10.
    const int* first = type == "yes-no-rating" ? kYesNo
                       : type == "consensus-3" ? kConsensus3
                       : type == "consensus-5" ? kConsensus5
                                               : kConsensus10;
    int top = type == "yes-no-rating" ? 1
              : type == "consensus-3" ? 2
              : type == "consensus-5" ? 4
                                      : 10;
    for (size_t i = 0; i < n; ++i) {
      int value = 0;
      if (i == 0) {
        value = first[k] < 0 ? kAbstention : first[k];
      } else if (i + 1 == n) {
        value = kAbstention;
      } else {
        // Middle options cycle through 0…top. For consensus-5, voter 7 gives option 1 the value
        // (7+1) % 5 = 3. With three rating options, only option 1 is computed this way.
        value = static_cast<int>((k + i) % static_cast<size_t>(top + 1));
      }
      votes.emplace_back(Map{{"id", optionId(i)}, {"vote", value}});
    }
  }
  return votes;
}

class Seeder {
 public:
  // Keeps a reference to the context's database; every row goes through _db.
  explicit Seeder(ServerContext& ctx) : _ctx(ctx), _db(ctx.db) {}

  // Groups are added before any event that names them, and the admin participant exists before
  // addGroupAdmin links it. The call order also decides which event events.back() refers to below.
  Json run() {
    _db.addGroup({"verein", "Demo-Verein", std::nullopt});
    // A subgroup without any event.
    _db.addGroup({"verein-jugend", "Jugendgruppe Süd (Fußball)", std::string("verein")});
    _db.addGroup({"stadtrat", "Stadtrat Beispielstadt", std::nullopt});
    // Names beyond Latin letters, as servers abroad send them.
    _db.addGroup({"synode", "Σύνοδος 会议", std::nullopt});

    Json admin = walletParticipant();
    _db.addGroupAdmin("verein", admin["participantId"].get<std::string>());
    Json participants = Json::array({walletParticipant(), walletParticipant()});

    Json logins = Json::array();
    // Each login's clear password goes only into the returned JSON; the database row comes from
    // KeyManager::makeProfile.
    for (auto [name, member] : {std::pair{"anna", "1001"}, std::pair{"ben", "1002"}}) {
      std::string password = secret(10, 0);
      _db.insertProfile(KeyManager::makeProfile(std::string("km-") + name, name, password,
                                                std::string(name) + "@example.org", member));
      logins.push_back({{"username", name}, {"password", password}, {"memberId", member}});
    }
    Json members = Json::array({"1001", "1002"});
    // Their X25519 private keys, so that a test reads what was deposited
    // for them.
    Json memberKeys = Json::array();
    for (const char* member : {"1003", "1004", "1005"}) {
      memberKeys.push_back(memberWithKeys(member));
      members.push_back(member);
    }
    for (int i = 0; i < kBulkMembers; ++i) bulkMember(std::to_string(kFirstBulkMember + i));
    Json bulkMembers{{"first", kFirstBulkMember}, {"count", kBulkMembers}};

    Json events = Json::array();
    // Statuses "open" and "idle" give nine votings each. Because the first status is "open", no
    // extra open voting is added.
    events.push_back(event({.name = "Mitgliederversammlung",
                            .inDays = 14,
                            .codes = 5,
                            .description = "Jährliche Versammlung aller Mitglieder",
                            .statuses = {"open", "idle"}}));
    // No lot codes but three paper credentials. It gets nine closed votings with ballots from
    // eleven voters, plus the extra open single-choice voting.
    events.push_back(event({.name = "Vorstandswahl",
                            .inDays = 21,
                            .lotCodes = false,
                            .paperLots = true,
                            .paperCredentials = 3,
                            .description = "Wahl des neuen Vorstands auf Papier-Zugangsdaten",
                            .statuses = {"closed"}}));
    // Nine finished votings are counted at seeding time, plus the extra open voting.
    events.push_back(
        event({.name = "Jahresabschluss",
               .inDays = -30,
               .paperLots = true,
               .codes = 3,
               .paperCredentials = 2,
               .description = "Abschluss des Vereinsjahres mit ausgezählten Ergebnissen",
               .statuses = {"finished"}}));
    // An administrator of this one event only.
    Json eventAdmin = walletParticipant();
    // events.back() is the event just added, "Jahresabschluss", so this participant administers
    // only that event.
    eventAdmin["eventId"] = events.back()["id"];
    _db.addEventAdmin(events.back()["id"].get<std::string>(),
                      eventAdmin["participantId"].get<std::string>());
    // Every voting ended: listed by the filter of ended events only.
    events.push_back(event({.name = "Frühjahrsfest",
                            .inDays = -60,
                            .codes = 2,
                            .description = "Planung des Frühjahrsfests, alle Abstimmungen beendet",
                            .statuses = {"closed", "finished"},
                            .alsoOpen = false}));
    // A council with many sessions, for long event lists; the first one's
    // description is longer than an event row shows at once.
    static const std::string kLongSessionDescription =
        "Öffentliche Sitzung des Stadtrats mit einer langen Tagesordnung: Bericht des "
        "Bürgermeisters, Haushalt des kommenden Jahres, Bebauungsplan am Mühlbach, Sanierung "
        "der Grundschule, Radwege in der Innenstadt, Anfragen aus der Bürgerschaft, Bericht "
        "der Ausschüsse, Satzungsänderungen, Ehrungen verdienter Bürgerinnen und Bürger und "
        "Verschiedenes. Die Sitzung ist öffentlich; Unterlagen liegen im Rathaus aus. Im "
        "Anschluss beantworten die Fraktionen Fragen der Besucherinnen und Besucher, und der "
        "Ältestenrat stellt die Termine der Ausschüsse für das kommende Halbjahr vor.";
    // Each session has no voters and no statuses, so it gets only the extra open voting, which has
    // no ballots. Only session 1 uses the long description.
    for (int i = 1; i <= kCouncilSessions; ++i) {
      events.push_back(event(
          {.group = "stadtrat",
           .name = "Ratssitzung " + std::to_string(i),
           .inDays = i,
           .codes = 1,
           .description = i == 1 ? kLongSessionDescription : "Öffentliche Sitzung des Stadtrats",
           .statuses = {},
           .voters = 0}));
    }
    // Eleven voters are made, but with no closed or finished voting, none of them casts a ballot.
    events.push_back(event({.group = "synode",
                            .name = "Σύνοδος über Straßenbäume – 会议",
                            .inDays = 7,
                            .codes = 2,
                            .description = "Ελληνικά, 中文 und Größenangaben in einer Beschreibung",
                            .statuses = {},
                            .openTitle = "Ψηφοφορία: Bäume für die Straße – 投票"}));
    // Still being planned: codes are its way of taking part, but none were
    // made yet, so its settings can still be changed.
    events.push_back(event({.name = "Sommerfest in Planung",
                            .inDays = 90,
                            .description = "Noch ohne Teilnahmecodes und Abstimmungen",
                            .statuses = {},
                            .alsoOpen = false}));
    // An event of many prepared votings, for the overview's long list.
    events.push_back(event({.name = "Satzungsreform",
                            .inDays = 28,
                            .codes = 1,
                            .description = "Zweihundert Änderungsanträge zur Satzung",
                            .statuses = {},
                            .alsoOpen = false,
                            .voters = 0,
                            .manyVotings = kManyVotings}));
    // The JSON that seedDemo stores in demo.json and that describeDemo reads. Its keys must match
    // what describeDemo looks up.
    return Json{{"groupId", "verein"},
                {"admin", admin},
                {"eventAdmin", eventAdmin},
                {"participants", participants},
                {"keyManagerLogins", logins},
                {"members", members},
                {"memberKeys", memberKeys},
                {"bulkMembers", bulkMembers},
                {"events", events}};
  }

 private:
  // A participant without an event, whose credential hash is scoped by its own id. credentialUsed
  // is false, so the clear verification code in the result still has to be used.
  Json walletParticipant() {
    std::string id = newWalletParticipantId(_db);
    std::string code = secret(8, 4);
    _db.insertParticipant({id, std::nullopt, hashSecret(id, code), false, std::nullopt});
    return {{"participantId", id}, {"verificationCode", code}};
  }

  // Registers both public keys, Ed25519 first and then X25519, marks the credential as used and
  // links a key-manager profile to the participant. Only the X25519 private key is returned,
  // base64-encoded.
  Json memberWithKeys(const char* member) {
    std::string id = newWalletParticipantId(_db);
    auto x = MyEcCrypt::createKeyPairX();
    auto ed = MyEcCrypt::createKeyPairEd();
    if (!x || !ed) throw std::runtime_error("cannot make member keys");
    _db.insertParticipant({id, std::nullopt, std::nullopt, true,
                           MyEcCrypt::concatPublicKeys(ed->publicKey, x->publicKey)});
    ProfileRow profile = KeyManager::makeProfile(
        std::string("km-") + member, std::string("mitglied") + member, secret(12, 0),
        std::string("mitglied") + member + "@example.org", std::string(member));
    profile.participantId = id;
    _db.insertProfile(profile);
    return {{"memberId", member},
            {"participantId", id},
            {"privateKeyX", base64Encode(std::span<const uint8_t>(x->privateKey.data(),
                                                                  x->privateKey.size()))}};
  }

  // A member with registered keys and a key-manager profile that cannot log
  // in (no password): only its member id leads to its participant id.
  void bulkMember(const std::string& member) {
    std::string id = newWalletParticipantId(_db);
    auto x = MyEcCrypt::createKeyPairX();
    auto ed = MyEcCrypt::createKeyPairEd();
    if (!x || !ed) throw std::runtime_error("cannot make member keys");
    _db.insertParticipant({id, std::nullopt, std::nullopt, true,
                           MyEcCrypt::concatPublicKeys(ed->publicKey, x->publicKey)});
    // The fields follow ProfileRow's order: id, username, salt, passwordHash, email, memberId,
    // participantId. Salt and hash are empty.
    _db.insertProfile({"km-" + member, "mitglied" + member, "", "",
                       "mitglied" + member + "@example.org", member, id});
  }

  // What one demo event offers.
  struct EventPlan {
    // The calls in run use designated initializers, which must follow this declaration order.
    // Reordering the fields breaks those calls.
    std::string group = "verein";
    std::string name;
    int inDays = 0;
    bool lotCodes = true;
    bool paperLots = false;
    int codes = 0;
    int paperCredentials = 0;
    std::string description;
    // One voting of every type per status.
    std::vector<std::string> statuses;
    // Adds one open single-choice voting unless the first status is "open".
    bool alsoOpen = true;
    // The number of participants made for the event. Only they cast ballots in its closed and
    // finished votings.
    size_t voters = kVoters;
    // The title of that open voting, when not the type's.
    std::string openTitle;
    // Prepared yes/no votings "Antrag 1", "Antrag 2", ... in addition.
    int manyVotings = 0;
  };

  // insertEvent must run first: the returned id scopes the code hashes and is part of the
  // participant ids that newParticipantId makes.
  Json event(const EventPlan& plan) {
    EventRow e;
    e.groupId = plan.group;
    e.name = plan.name;
    e.date = dateInDays(plan.inDays);
    e.estimatedTurnout = 40;
    e.lotCodes = plan.lotCodes;
    e.paperLots = plan.paperLots;
    e.namingRules = toMap(NamingRules{});
    e.credentialRules = toMap(defaultCredentialRules());
    e.lotCodeRules = toMap(defaultLotCodeRules());
    e.clientData =
        clientData(plan.description, "## " + plan.name + "\n\nEine Veranstaltung der Demo.");
    e.createdBy = e.modifiedBy = kAdmin;
    e.createdOn = e.modifiedOn = nowLocal();
    e.id = _db.insertEvent(e);

    Json lotCodeList = Json::array();
    for (int i = 0; i < plan.codes; ++i) {
      std::string code = makeCode(defaultLotCodeRules());
      // Only the hash, scoped by the event id, is stored; the clear code appears only in the
      // returned JSON.
      _db.insertCode(hashSecret(e.id, code), e.id);
      lotCodeList.push_back(code);
    }
    Json paper = Json::array();
    for (int i = 0; i < plan.paperCredentials; ++i) {
      std::string userId = newParticipantId(_db, e);
      std::string tan = makeCode(defaultCredentialRules());
      // A paper credential is an event participant whose TAN hash is scoped by its user id and not
      // yet used.
      _db.insertParticipant({userId, e.id, hashSecret(userId, tan), false, std::nullopt});
      paper.push_back({{"userId", userId}, {"tan", tan}});
    }

    std::vector<std::string> voters;
    for (size_t i = 0; i < plan.voters; ++i) {
      voters.push_back(newParticipantId(_db, e));
      // Voters are marked as having used their credential and carry neither a credential hash nor
      // a key.
      _db.insertParticipant({voters.back(), e.id, std::nullopt, true, std::nullopt});
    }
    for (const std::string& status : plan.statuses) {
      for (const auto& type : kTypes) voting(e, type, status, voters);
    }
    // For example, statuses {"closed"} or {} add the voting, while {"open", "idle"} does not.
    if (plan.alsoOpen && (plan.statuses.empty() || plan.statuses.front() != "open")) {
      voting(e, kTypes[4], "open", voters, plan.openTitle);
    }
    for (int i = 1; i <= plan.manyVotings; ++i) {
      voting(e, kTypes[0], "idle", voters, "Antrag " + std::to_string(i) + " zur Satzung");
    }

    Json out{
        {"id", e.id}, {"name", plan.name}, {"lotCodes", lotCodeList}, {"paperCredentials", paper}};
    return out;
  }

  // A status missing from kStatusWords keeps its raw word in the title. A non-empty title replaces
  // the "type – status word" title.
  void voting(const EventRow& e, const TypeInfo& type, const std::string& status,
              const std::vector<std::string>& voters, const std::string& title = "") {
    static const char* kStatusWords[][2] = {{"idle", "vorbereitet"},
                                            {"open", "aktiv"},
                                            {"closed", "beendet"},
                                            {"finished", "ausgezählt"}};
    std::string word = status;
    for (auto& pair : kStatusWords) {
      if (status == pair[0]) word = pair[1];
    }
    VotingRow v;
    v.eventId = e.id;
    v.title = title.empty() ? std::string(type.title) + " – " + word : title;
    v.name = v.title;
    // The name is the title with spaces replaced by underscores, for example
    // "Single_Choice_–_aktiv".
    std::replace(v.name.begin(), v.name.end(), ' ', '_');
    v.type = type.type;
    v.status = status;
    // True for single-choice and every multiple-choice type. These get the five person options;
    // the others get three motion options.
    bool choice = std::string(type.type).find("choice") != std::string::npos;
    const std::vector<std::pair<std::string, std::string>> options =
        choice
            ? std::vector<std::pair<std::string, std::string>>{{"Mira", "Kassenwartin seit 2019"},
                                                               {"Jonas", "Jugendleiter"},
                                                               {"Lea", "Schriftführerin"},
                                                               {"Tim", "Neu im Verein"},
                                                               {"Sam", "Platzwart"}}
            : std::vector<std::pair<std::string, std::string>>{
                  {"Neue Vereinsfahne", "Anschaffung einer neuen Fahne"},
                  {"Sommerfest", "Ein Fest im Juli"},
                  {"Beitragserhöhung", "Um 5 Euro im Jahr"}};
    for (size_t i = 0; i < options.size(); ++i) {
      v.options.emplace_back(Map{{"id", optionIdFor(v.type, i)},
                                 {"name", options[i].first},
                                 {"client_data", optionData(options[i].second, !choice && i == 1)}});
    }
    if (status == "idle") {
      // Planned on the event's day, one hour each, so that the editor's
      // date drop-downs offer moments in the future.
      const int hour = 9 + static_cast<int>(_plannedVotings++ % 12);
      // Ten date characters plus "THH:00:00" make 19 characters, which fit with the terminator.
      char start[32];
      char end[32];
      // event() always sets a date, so the fallback applies only to rows built elsewhere.
      const std::string day = e.date.value_or(dateInDays(1));
      std::snprintf(start, sizeof start, "%sT%02d:00:00", day.c_str(), hour);
      std::snprintf(end, sizeof end, "%sT%02d:00:00", day.c_str(), hour + 1);
      v.periodStart = start;
      v.periodEnd = end;
    }
    v.clientData = clientData("Demo: " + std::string(type.title), "Eine Abstimmung der Demo.");
    v.createdBy = v.modifiedBy = kAdmin;
    v.createdOn = v.modifiedOn = nowLocal();
    // The ballots below need the id returned here.
    v.id = _db.insertVoting(v);
    if (status == "closed" || status == "finished") {
      // Voter k casts fixedBallot(v, k) as their ballot.
      for (size_t k = 0; k < voters.size(); ++k) _db.putBallot(v.id, voters[k], fixedBallot(v, k));
    }
    if (status == "finished") {
      // Counts the ballots just stored and saves the result through updateVoting; v already
      // carries the id.
      v.result = countVotes(v, _db.ballots(v.id));
      _db.updateVoting(v);
    }
  }

  ServerContext& _ctx;
  Database& _db;
  size_t _plannedVotings = 0;
};

}  // namespace

// Any existing group means the data folder is in use. The stored JSON is then returned, or a note
// if the file is missing or does not parse; parsing without exceptions marks both cases as
// discarded.
Json seedDemo(ServerContext& ctx, const std::filesystem::path& dataDir) {
  const auto file = dataDir / "demo.json";
  if (!ctx.db.groups().empty()) {
    std::ifstream in(file);
    auto stored = Json::parse(in, nullptr, false);
    if (!stored.is_discarded()) return stored;
    return Json{{"note", "Der Datenordner enthält schon Daten; die Demo wurde nicht angelegt."}};
  }
  Json demo;
  {
    // commit is reached only after run returns, so all seeded rows are committed together.
    Transaction transaction(ctx.db.sql());
    demo = Seeder(ctx).run();
    transaction.commit();
  }
  // Written after the commit, so a later start with data present can show the same demo.
  std::ofstream(file) << demo.dump(2) << "\n";
  return demo;
}

// A note replaces the whole listing. Otherwise, each block reads keys that Seeder::run wrote.
std::string describeDemo(const Json& demo, const std::string& endpoint) {
  std::ostringstream out;
  out << "\nVorlix-Demo auf " << endpoint << "\n";
  if (demo.contains("note")) {
    out << demo["note"].get<std::string>() << "\n";
    return out.str();
  }
  out << "\nAdministrator der Gruppe \"Demo-Verein\" (Registrierung von Hand):\n"
      << "  Teilnehmerkennung " << demo["admin"]["participantId"].get<std::string>()
      << ", Verifizierungscode " << demo["admin"]["verificationCode"].get<std::string>() << "\n";
  out << "\nAdministrator nur der Veranstaltung "
      << demo["eventAdmin"]["eventId"].get<std::string>() << ":\n  Teilnehmerkennung "
      << demo["eventAdmin"]["participantId"].get<std::string>() << ", Verifizierungscode "
      << demo["eventAdmin"]["verificationCode"].get<std::string>() << "\n";
  out << "\nWeitere Teilnehmer (Registrierung von Hand):\n";
  for (const auto& p : demo["participants"]) {
    out << "  Teilnehmerkennung " << p["participantId"].get<std::string>()
        << ", Verifizierungscode " << p["verificationCode"].get<std::string>() << "\n";
  }
  out << "\nIdentitätsprüfung über den Key-Manager:\n";
  for (const auto& l : demo["keyManagerLogins"]) {
    out << "  Benutzer " << l["username"].get<std::string>() << ", Passwort "
        << l["password"].get<std::string>() << " (Mitgliedsnummer "
        << l["memberId"].get<std::string>() << ")\n";
  }
  out << "\nMitgliedsnummern für \"Interne Einladungen\":";
  for (const auto& m : demo["members"]) out << " " << m.get<std::string>();
  // Without bulkMembers, only the listed member ids are printed. With it, the range ends at first
  // + count - 1, for example 20001 + 1000 - 1 = 21000.
  if (demo.contains("bulkMembers")) {
    const int first = demo["bulkMembers"]["first"].get<int>();
    const int count = demo["bulkMembers"]["count"].get<int>();
    out << ", dazu " << first << " bis " << first + count - 1 << " (mit Schlüsseln)";
  }
  out << "\n";
  for (const auto& e : demo["events"]) {
    out << "\nVeranstaltung \"" << e["name"].get<std::string>() << "\" ("
        << e["id"].get<std::string>() << ")\n";
    // Events without codes or paper credentials print only their heading line.
    for (const auto& code : e["lotCodes"])
      out << "  Teilnahmecode " << code.get<std::string>() << "\n";
    for (const auto& p : e["paperCredentials"]) {
      out << "  User-ID " << p["userId"].get<std::string>() << ", TAN "
          << p["tan"].get<std::string>() << "\n";
    }
  }
  return out.str();
}

}  // namespace vorlix::devserver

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
#include "utils/crypt/my_aes_crypt.h"
#include "utils/yaml_converter.h"

namespace vorlix::devserver {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kAdmin = "demo";

struct TypeInfo {
  const char* type;
  const char* title;
};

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

std::string dateInDays(int days) {
  std::time_t t = std::time(nullptr) + static_cast<std::time_t>(days) * 24 * 3600;
  std::tm local{};
  localtime_r(&t, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string clientData(const std::string& shortDescription, const std::string& description = "") {
  Map map{{"short-description", shortDescription}, {"description", description}};
  map.set("data-rev", 1);
  return YamlConverter().toYaml(map);
}

std::string secret(int64_t length, int64_t groupLength) {
  return makeCode(CodeRules{kCredentialChars, length, 0, groupLength, "-"});
}

uint8_t randomBelow(uint8_t bound) { return static_cast<uint8_t>(randomBytes(1)[0] % bound); }

// A valid random ballot for the voting.
List randomBallot(const VotingRow& voting) {
  const std::string& type = voting.type;
  const size_t n = voting.options.size();
  auto optionId = [&](size_t i) { return voting.options[i].asMap().get("id").asString(); };
  List votes;
  if (type == "single-choice") {
    votes.emplace_back(Map{{"id", optionId(randomBelow(static_cast<uint8_t>(n)))}, {"vote", 1}});
  } else if (type.starts_with("multiple-choice-")) {
    std::string rest = type.substr(16);
    size_t max = rest == "all" ? n : std::min(n, static_cast<size_t>(std::stoi(rest)));
    size_t chosen = 1 + randomBelow(static_cast<uint8_t>(max));
    size_t first = randomBelow(static_cast<uint8_t>(n));
    for (size_t k = 0; k < chosen; ++k) {
      votes.emplace_back(Map{{"id", optionId((first + k) % n)}, {"vote", 1}});
    }
  } else {
    int top = type == "yes-no-rating" ? 1
              : type == "consensus-3" ? 2
              : type == "consensus-5" ? 4
                                      : 10;
    for (size_t i = 0; i < n; ++i) {
      int value = randomBelow(8) == 0 ? kAbstention : randomBelow(static_cast<uint8_t>(top + 1));
      votes.emplace_back(Map{{"id", optionId(i)}, {"vote", value}});
    }
  }
  return votes;
}

class Seeder {
 public:
  explicit Seeder(ServerContext& ctx) : _ctx(ctx), _db(ctx.db) {}

  Json run() {
    _db.addGroup({"verein", "Demo-Verein", std::nullopt});
    _db.addGroup({"verein-jugend", "Jugendgruppe", std::string("verein")});
    _db.addGroup({"stadtrat", "Stadtrat Beispielstadt", std::nullopt});

    Json admin = walletParticipant();
    _db.addGroupAdmin("verein", admin["participantId"].get<std::string>());
    Json participants = Json::array({walletParticipant(), walletParticipant()});

    Json logins = Json::array();
    for (auto [name, member] : {std::pair{"anna", "1001"}, std::pair{"ben", "1002"}}) {
      std::string password = secret(10, 0);
      _db.insertProfile(KeyManager::makeProfile(std::string("km-") + name, name, password,
                                                std::string(name) + "@example.org", member));
      logins.push_back({{"username", name}, {"password", password}, {"memberId", member}});
    }
    Json members = Json::array({"1001", "1002"});
    for (const char* member : {"1003", "1004", "1005"}) {
      members.push_back(memberWithKeys(member));
    }

    Json events = Json::array();
    events.push_back(event("Mitgliederversammlung", 14, true, false, 5, 0,
                           "Jährliche Versammlung aller Mitglieder", {"open", "idle"}));
    events.push_back(event("Vorstandswahl", 21, false, true, 0, 3,
                           "Wahl des neuen Vorstands auf Papier-Zugangsdaten", {"closed"}));
    events.push_back(event("Jahresabschluss", -30, true, true, 3, 2,
                           "Abschluss des Vereinsjahres mit ausgezählten Ergebnissen",
                           {"finished"}));
    // An administrator of this one event only.
    Json eventAdmin = walletParticipant();
    eventAdmin["eventId"] = events.back()["id"];
    _db.addEventAdmin(events.back()["id"].get<std::string>(),
                      eventAdmin["participantId"].get<std::string>());
    return Json{{"groupId", "verein"},
                {"admin", admin},
                {"eventAdmin", eventAdmin},
                {"participants", participants},
                {"keyManagerLogins", logins},
                {"members", members},
                {"events", events}};
  }

 private:
  Json walletParticipant() {
    std::string id = newWalletParticipantId(_db);
    std::string code = secret(8, 4);
    _db.insertParticipant({id, std::nullopt, hashSecret(id, code), false, std::nullopt});
    return {{"participantId", id}, {"verificationCode", code}};
  }

  std::string memberWithKeys(const char* member) {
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
    return member;
  }

  Json event(const std::string& name, int inDays, bool lotCodes, bool paperLots, int codes,
             int paperCredentials, const std::string& description,
             std::initializer_list<const char*> statuses) {
    EventRow e;
    e.groupId = "verein";
    e.name = name;
    e.date = dateInDays(inDays);
    e.estimatedTurnout = 40;
    e.lotCodes = lotCodes;
    e.paperLots = paperLots;
    e.namingRules = toMap(NamingRules{});
    e.credentialRules = toMap(defaultCredentialRules());
    e.lotCodeRules = toMap(defaultLotCodeRules());
    e.clientData = clientData(description, "## " + name + "\n\nEine Veranstaltung der Demo.");
    e.createdBy = e.modifiedBy = kAdmin;
    e.createdOn = e.modifiedOn = nowLocal();
    e.id = _db.insertEvent(e);

    Json lotCodeList = Json::array();
    for (int i = 0; i < codes; ++i) {
      std::string code = makeCode(defaultLotCodeRules());
      _db.insertCode(hashSecret(e.id, code), e.id);
      lotCodeList.push_back(code);
    }
    Json paper = Json::array();
    for (int i = 0; i < paperCredentials; ++i) {
      std::string userId = newParticipantId(_db, e);
      std::string tan = makeCode(defaultCredentialRules());
      _db.insertParticipant({userId, e.id, hashSecret(userId, tan), false, std::nullopt});
      paper.push_back({{"userId", userId}, {"tan", tan}});
    }

    std::vector<std::string> voters;
    for (int i = 0; i < 7; ++i) {
      voters.push_back(newParticipantId(_db, e));
      _db.insertParticipant({voters.back(), e.id, std::nullopt, true, std::nullopt});
    }
    for (const char* status : statuses) {
      for (const auto& type : kTypes) voting(e, type, status, voters);
    }
    // Every event also has one voting to take part in right away.
    if (std::string(*statuses.begin()) != "open") voting(e, kTypes[4], "open", voters);

    Json out{{"id", e.id}, {"name", name}, {"lotCodes", lotCodeList}, {"paperCredentials", paper}};
    return out;
  }

  void voting(const EventRow& e, const TypeInfo& type, const std::string& status,
              const std::vector<std::string>& voters) {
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
    v.title = std::string(type.title) + " – " + word;
    v.name = v.title;
    std::replace(v.name.begin(), v.name.end(), ' ', '_');
    v.type = type.type;
    v.status = status;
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
      v.options.emplace_back(Map{{"id", std::to_string(i)},
                                 {"name", options[i].first},
                                 {"client_data", clientData(options[i].second)}});
    }
    v.clientData = clientData("Demo: " + std::string(type.title), "Eine Abstimmung der Demo.");
    v.createdBy = v.modifiedBy = kAdmin;
    v.createdOn = v.modifiedOn = nowLocal();
    v.id = _db.insertVoting(v);
    if (status == "closed" || status == "finished") {
      for (const auto& voter : voters) _db.putBallot(v.id, voter, randomBallot(v));
    }
    if (status == "finished") {
      v.result = countVotes(v, _db.ballots(v.id));
      _db.updateVoting(v);
    }
  }

  ServerContext& _ctx;
  Database& _db;
};

}  // namespace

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
    Transaction transaction(ctx.db.sql());
    demo = Seeder(ctx).run();
    transaction.commit();
  }
  std::ofstream(file) << demo.dump(2) << "\n";
  return demo;
}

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
  out << "\n";
  for (const auto& e : demo["events"]) {
    out << "\nVeranstaltung \"" << e["name"].get<std::string>() << "\" ("
        << e["id"].get<std::string>() << ")\n";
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

// The members of an administered event ("Interne Einladungen") against the
// local server: importing pasted lists, the lookup of participant ids at the
// key manager and of keys at the server, and code deposits, which are read
// back from the server and decrypted with the member's own key.

#include <sqlite3.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "admin_flow.h"
#include "async/run_sync.h"
#include "flow_fixture.h"
#include "objects/storage/store.h"
#include "support/log_capture.h"
#include "support/tls_test_server.h"
#include "ui/admin/admin_participants_controller.h"
#include "ui/screen_routes.h"
#include "utils/crypt/base64.h"
#include "utils/crypt/my_aes_crypt.h"

namespace vorlix::test {
namespace {

// SetUp defines an event, opens the event list and the event overview, checks that the member
// store is open, and enters the members screen through onMembers. That screen is then the top of
// the window.
class MembersFlow : public AdminFlow {
 public:
  void SetUp() override {
    AdminFlow::SetUp();
    eventId = defineEvent("verein", "Mitgliederabend in Überlingen", {});
    ASSERT_FALSE(eventId.empty());
    ASSERT_NE(openList(), nullptr);
    overview = openEvent(eventId);
    ASSERT_NE(overview, nullptr);
    ASSERT_NE(overview->members, nullptr);
    ASSERT_TRUE(overview->members->isOpen()) << overview->members->lastError();
    overview->run(overview->onMembers());
    screen = std::dynamic_pointer_cast<AdminParticipantsController>(window.top());
    ASSERT_NE(screen, nullptr);
  }
  void TearDown() override {
    // ScreenRoutes keeps state across tests, so it is reset before the base teardown.
    ScreenRoutes::resetForTesting();
    AdminFlow::TearDown();
  }

  // Pastes the text into "Mitglieder hinzufügen"; the closing notice.
  std::string paste(const std::string& text) {
    // The queued text is what the text-input dialog returns. The result is the last OK dialog, or
    // "" if none was shown.
    window.textInputAnswers.push_back(text);
    runSync(screen->onAddParticipants());
    return window.okDialogs.empty() ? "" : window.okDialogs.back();
  }
  std::string sendAll() {
    runSync(screen->onSendLotCodes());
    return window.okDialogs.empty() ? "" : window.okDialogs.back();
  }
  void makeCodes(int64_t count) {
    ServerResponse made = runSync(overview->lots->requestCodes(count));
    ASSERT_FALSE(made.hasError()) << made.errorMessage().value_or("");
  }
  Participant member(const std::string& id) {
    auto found = overview->members->participantById(id);
    EXPECT_TRUE(found.has_value()) << id;
    return found.value_or(Participant{});
  }
  // lk is a key into the code store. The result is nullopt when the member has no key or the store
  // has no code under it.
  std::optional<LotCode> codeOf(const Participant& m) {
    if (!m.lk) return std::nullopt;
    auto index = overview->lots->indexOfKey(*m.lk);
    return index ? overview->lots->getLotCodeByIndex(*index) : std::nullopt;
  }
  [[nodiscard]] const nlohmann::json& memberKeys(size_t i) const {
    return local->demo()["memberKeys"][i];
  }
  static std::string error(const ServerResponse& response) {
    return response.errorMessage().value_or("");
  }

  // Reads the server's deposits table: the encrypted code deposited for the
  // participant at the event, and how many the event holds.
  std::optional<std::string> deposited(const std::string& participantId) const {
    // eventId is bound to the first placeholder and the participant id to the second.
    return queryText("SELECT lot_code_enc FROM deposits WHERE event_id = ? AND participant_id = ?",
                     participantId);
  }
  int64_t depositCount() const {
    // A query with only one placeholder, so nullopt is passed for the participant. -1 means no row
    // or no database, which keeps it apart from a real 0.
    auto n = queryText("SELECT COUNT(*) FROM deposits WHERE event_id = ?", std::nullopt);
    return n ? std::stoll(*n) : -1;
  }

  std::string eventId;
  std::shared_ptr<AdminEventController> overview;
  std::shared_ptr<AdminParticipantsController> screen;

 private:
  // Opens the local server's database read-only. eventId is always bound to parameter 1, and
  // parameter 2 only when a participant is given. The result is the first column of the first row,
  // or nullopt when there is no row.
  std::optional<std::string> queryText(const char* sql,
                                       const std::optional<std::string>& participant) const {
    const std::string file = (local->dataDir() / "vorlix-devserver.sqlite").string();
    sqlite3* db = nullptr;
    std::optional<std::string> result;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
      sqlite3_bind_text(statement, 1, eventId.c_str(), -1, SQLITE_TRANSIENT);
      if (participant) sqlite3_bind_text(statement, 2, participant->c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(statement) == SQLITE_ROW)
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      sqlite3_finalize(statement);
    }
    // Called on both paths: sqlite3_open_v2 can return a handle even when it fails, and closing a
    // null handle does nothing.
    sqlite3_close(db);
    return result;
  }
};

// An id is the line with outer whitespace trimmed, cut at the first comma, space, semicolon, colon
// or pipe. So "a:b;c" gives "a", and a line starting with a separator gives an empty id.
TEST(MemberImport, TheIdOfALineIsWhatComesBeforeTheFirstSeparator) {
  struct Case {
    const char* line;
    const char* id;
  };
  const Case cases[] = {
      {"1001", "1001"},
      {"  1001 \t", "1001"},
      {"1001\r", "1001"},
      {"1001,Anna Muster", "1001"},
      {"1001 Anna", "1001"},
      {"1001;Anna", "1001"},
      {"1001:Anna", "1001"},
      {"1001|Anna", "1001"},
      {"a:b;c", "a"},
      {"Ä-7/2; Müller", "Ä-7/2"},
      {"", ""},
      {"   ", ""},
      {",1001", ""},
      {";1001", ""},
      {":1001", ""},
      {"|1001", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AdminParticipantsController::memberIdFromLine(c.line), c.id) << c.line;
  }
  // memberIdsFromText drops empty ids (the blank line and ";9") but keeps repeats, so "7" appears
  // twice.
  EXPECT_EQ(AdminParticipantsController::memberIdsFromText("7\n\n8, x\n;9\n7"),
            (std::vector<std::string>{"7", "8", "7"}));
}

TEST_F(MembersFlow, ImportLooksUpIdsAndKeysAndCountsRepeatsInTheTotalOnly) {
  LogCapture log;
  // 1003 and 1004 have keys; 1001 never logged in; 4711 is unknown.
  EXPECT_EQ(paste("1004, Anna\n  4711  \n1003;x\n\n;kein\n1004\n1001 Ben"),
            "Mitglieder Import: Mitglieder gesamt: 5\nMitglieder importiert: 4");
  ASSERT_EQ(window.textInputDialogs.size(), 1u);
  EXPECT_EQ(window.textInputDialogs[0].visibleLines, 15);
  EXPECT_FALSE(screen->response.isBusy);
  EXPECT_FALSE(screen->response.hasError()) << error(screen->response);

  std::vector<std::string> order;
  for (const auto& row : screen->visibleRows()) order.push_back(row.id);
  // Rows are listed in id order, not in paste order.
  EXPECT_EQ(order, (std::vector<std::string>{"1001", "1003", "1004", "4711"}));
  for (const char* id : {"1003", "1004"}) {
    Participant m = member(id);
    EXPECT_TRUE(m.p && m.k) << id;
    EXPECT_TRUE(m.createPublicKeysFromConcat()) << id;
  }
  for (const char* id : {"1001", "4711"}) {
    EXPECT_FALSE(member(id).p) << id;
    EXPECT_FALSE(member(id).k) << id;
  }
  EXPECT_EQ(member("1003").p, memberKeys(0)["participantId"].get<std::string>());
  EXPECT_EQ(screen->membersLine(), "Vorgemerkte Mitglieder: 4");
  EXPECT_EQ(screen->validMembersLine(), "Gültige Mitglieder: 2");
  EXPECT_EQ(overview->localCounts.members, 4);
  EXPECT_EQ(overview->localCounts.delivered, 0);
  // Member ids stay out of the log.
  EXPECT_FALSE(log.contains("4711")) << log.all();

  // 1003 is already stored and 1005 is new, so 1 is imported. The 201-character id counts in the
  // total but is reported as not taken.
  EXPECT_EQ(paste("1003\n1005\n" + std::string(201, '7')),
            "Mitglieder Import: Mitglieder gesamt: 2\nMitglieder importiert: 1\n"
            "Nicht übernommen (zu lang oder nicht lesbar): 1");
  EXPECT_TRUE(member("1005").k);
  // A cancelled dialog imports nothing.
  window.textInputAnswers.push_back(std::nullopt);
  runSync(screen->onAddParticipants());
  // After a cancelled dialog the store still holds 1001, 1003, 1004, 4711 and 1005.
  EXPECT_EQ(overview->members->count(), 5u);

  // "100" matches every id but 4711.
  screen->onParticipantSearch("100");
  EXPECT_EQ(screen->visibleRows().size(), 4u);
  screen->onParticipantSearch("");
  EXPECT_EQ(screen->visibleRows().size(), 5u);
}

TEST_F(MembersFlow, FetchingAKeyFromTheDetailDialogEnablesSending) {
  Participant m;
  m.id = "1005";
  m.p = memberKeys(2)["participantId"].get<std::string>();
  // The member has a participant id but no key, so sending stays disabled until onFetchKey fetches
  // the key from the server.
  ASSERT_TRUE(overview->members->saveParticipant(m));
  MemberDetail before = screen->detailFor(m);
  EXPECT_EQ(before.heading, "Mitgliedsnummer: 1005");
  EXPECT_FALSE(before.sendEnabled);
  EXPECT_TRUE(before.deleteEnabled);

  runSync(screen->onFetchKey(m));
  EXPECT_FALSE(screen->response.hasError()) << error(screen->response);
  MemberDetail after = screen->detailFor(m);
  EXPECT_EQ(after.participantId, *m.p);
  // The key's text form is 88 characters long.
  EXPECT_EQ(after.publicKey.size(), 88u);
  EXPECT_TRUE(after.sendEnabled);
  EXPECT_EQ(after.sendLabel, "Senden");
  EXPECT_TRUE(screen->showSendInvitations());
  EXPECT_FALSE(screen->allowSendInvitations());  // no code yet
}

TEST_F(MembersFlow, AThousandMembersAreLookedUpBy999AndSentInTwoEnvelopes) {
  const int first = local->demo()["bulkMembers"]["first"].get<int>();
  std::string list;
  for (int i = 0; i < 1000; ++i) list += std::to_string(first + i) + "\n";
  // The paste looks up only the first 999 ids in text order, which leaves first + 999 without a
  // participant id until onReCheckParticipants looks up the rest.
  EXPECT_EQ(paste(list), "Mitglieder Import: Mitglieder gesamt: 1000\nMitglieder importiert: 1000");
  // Only the first 999 in the order of the text were looked up.
  EXPECT_EQ(overview->members->countWithPubKey(), 999);
  EXPECT_FALSE(member(std::to_string(first + 999)).p);

  runSync(screen->onReCheckParticipants());
  ASSERT_EQ(overview->members->countWithPubKey(), 1000) << error(screen->response);
  EXPECT_FALSE(screen->allowSendInvitations());
  makeCodes(1000);
  EXPECT_TRUE(screen->allowSendInvitations());

  LogCapture log;
  EXPECT_EQ(sendAll(), "Teilnahmecodes Versand: Es wurden 1000 Teilnahmecodes versendet");
  EXPECT_FALSE(screen->response.hasError()) << error(screen->response);
  // Sending splits the 1000 deposits into envelopes of 999 and 1, and each envelope logs its count
  // and status.
  EXPECT_TRUE(log.contains("envelope 1: 999 deposits, status 200")) << log.all();
  EXPECT_TRUE(log.contains("envelope 2: 1 deposits, status 200")) << log.all();
  EXPECT_EQ(overview->members->codeDelivered(), 1000);
  EXPECT_EQ(overview->lots->countWithStatus(LotCode::kUsed), 1000);
  EXPECT_EQ(depositCount(), 1000);
  EXPECT_EQ(overview->localCounts.delivered, 1000);
  // Every member holds a code of its own.
  std::set<int64_t> keys;
  // lk.value_or(-1) marks a member without a code, so 1000 distinct keys and no -1 means one code
  // per member.
  for (const auto& m : overview->members->participantsAll()) keys.insert(m.lk.value_or(-1));
  EXPECT_EQ(keys.size(), 1000u);
  EXPECT_FALSE(keys.contains(-1));
}

TEST_F(MembersFlow, ADepositDecryptsToTheAssignedCodeAndSendingAgainEncryptsItAnew) {
  paste("1003");
  makeCodes(2);
  Participant m = member("1003");
  runSync(screen->onSendOne(m));
  ASSERT_FALSE(screen->response.hasError()) << error(screen->response);
  m = member("1003");
  ASSERT_TRUE(m.d && m.lk);
  const std::string code = screen->detailFor(m).codeText;
  EXPECT_EQ(codeOf(m)->c, code);
  EXPECT_EQ(codeOf(m)->s, LotCode::kUsed);

  // The deposit is encrypted from the admin's X key to the member's X key. The member's private
  // seed and the admin's public key decrypt it back to the assigned code.
  auto own = base64Decode(memberKeys(0)["privateKeyX"].get<std::string>());
  ASSERT_TRUE(own);
  const KeyPairX memberKey = MyEcCrypt::createKeyPairXFromSeed(*own);
  const PublicKey admin = *wallet->account->publicKeyX();
  const std::string participant = *m.p;
  auto first = deposited(participant);
  ASSERT_TRUE(first);
  EXPECT_EQ(MyAesCrypt::decryptMessage(memberKey, *first, admin), code);

  MemberDetail detail = screen->detailFor(m);
  EXPECT_EQ(detail.sendLabel, "Erneut senden");
  EXPECT_FALSE(detail.deleteEnabled);
  // Sending again keeps the same code and lk but encrypts anew, so the stored ciphertext differs
  // while it still decrypts to the same code.
  runSync(screen->onSendOne(m));
  ASSERT_FALSE(screen->response.hasError()) << error(screen->response);
  auto second = deposited(participant);
  ASSERT_TRUE(second);
  EXPECT_NE(*second, *first);
  EXPECT_EQ(MyAesCrypt::decryptMessage(memberKey, *second, admin), code);
  EXPECT_EQ(member("1003").lk, m.lk);
  EXPECT_EQ(overview->lots->countWithStatus(LotCode::kUsed), 1);
}

TEST_F(MembersFlow, ARefusedEnvelopeKeepsTheCodesForTheNextSending) {
  paste("1003");
  makeCodes(3);
  // A member whose participant id the server knows no keys for: the server
  // refuses the whole envelope.
  Participant stranger;
  // The participant id has no keys at the server, which makes it refuse the whole envelope.
  stranger.id = "9999";
  stranger.p = "t999990";
  stranger.k = member("1003").k;
  ASSERT_TRUE(overview->members->saveParticipant(stranger));

  EXPECT_EQ(sendAll(), "Teilnahmecodes Versand: Es wurden 0 Teilnahmecodes versendet");
  EXPECT_TRUE(screen->response.hasError());
  const Participant kept = member("1003");
  ASSERT_TRUE(kept.lk);
  EXPECT_FALSE(kept.d);
  // After the refusal, 1003 keeps its assigned code, marked used but not delivered (d unset), and
  // no deposit is stored.
  EXPECT_EQ(codeOf(kept)->s, LotCode::kUsed);
  EXPECT_EQ(depositCount(), 0);

  window.okCancelAnswers.push_back(true);
  EXPECT_TRUE(runSync(screen->onDelete(member("9999"))));
  ASSERT_EQ(window.okCancelDialogs.size(), 1u);
  EXPECT_EQ(window.okCancelDialogs[0].title, "Mitglied löschen");
  EXPECT_EQ(window.okCancelDialogs[0].message,
            "Bist Du sicher, dass Du das Mitglied löschen möchtest?");
  EXPECT_EQ(window.okCancelDialogs[0].okLabel, "löschen");
  EXPECT_FALSE(overview->members->contains("9999"));

  // With the stranger deleted, 1003 is sent with the same code it kept. The stranger's code stays
  // used even though the member is gone.
  EXPECT_EQ(sendAll(), "Teilnahmecodes Versand: Es wurden 1 Teilnahmecodes versendet");
  EXPECT_FALSE(screen->response.hasError()) << error(screen->response);
  EXPECT_EQ(member("1003").lk, kept.lk);
  EXPECT_TRUE(member("1003").d);
  EXPECT_EQ(overview->lots->countWithStatus(LotCode::kUsed), 2);  // the stranger's stays used
  EXPECT_EQ(depositCount(), 1);
}

TEST_F(MembersFlow, NothingIsSentWithoutAFreeCodeOrAReadableKey) {
  paste("1003\n1004");
  makeCodes(1);
  // One free code for two members: neither gets a code and the code stays active.
  EXPECT_EQ(sendAll(), "Teilnahmecodes Versand: Es wurden 0 Teilnahmecodes versendet");
  EXPECT_EQ(screen->response.errorMessage(),
            "[ERROR]: " + std::string(AdminParticipantsController::kNoFreeCode));
  EXPECT_FALSE(member("1003").lk);
  EXPECT_FALSE(member("1004").lk);
  EXPECT_EQ(overview->lots->countWithStatus(LotCode::kActive), 1);
  EXPECT_EQ(depositCount(), 0);

  Participant broken = member("1004");
  // "AAAA" is not a readable key. The send fails before any code is assigned.
  broken.k = "AAAA";
  ASSERT_TRUE(overview->members->saveParticipant(broken));
  runSync(screen->onSendOne(broken));
  EXPECT_NE(error(screen->response).find("nicht lesbar"), std::string::npos)
      << error(screen->response);
  EXPECT_FALSE(member("1004").lk);
  EXPECT_EQ(depositCount(), 0);
}

// Answers of a key manager that the local one never gives: each must leave
// the members as they were, with an error for the screen.
class MemberLookupAnswers : public FlowTest {
 public:
  MemberLookupAnswers()
      : keyManager([this](const TestRequest&) {
          TestResponse response;
          response.status = status;
          response.contentType = "application/json";
          response.body = body;
          return response;
        }) {}

  void SetUp() override {
    FlowTest::SetUp();
    // Both the key manager URL and the CA file point at the stub. A-1 starts with participant id
    // t1 and keys, and B-2 with neither.
    Settings::current().keyManagerUrl = keyManager.url("/");
    Settings::current().caFile = keyManager.caFile();
    std::string problem;
    std::shared_ptr<Store> store = Store::open(folder.path(), "members", std::nullopt, &problem);
    ASSERT_NE(store, nullptr) << problem;
    members =
        std::make_unique<ParticipantController>(nullptr, std::make_shared<VotingEvent>(), nullptr);
    ASSERT_TRUE(members->initController(store));
    auto x = MyEcCrypt::createKeyPairX();
    auto ed = MyEcCrypt::createKeyPairEd();
    Participant found;
    found.id = "A-1";
    found.p = "t1";
    found.k = MyEcCrypt::concatPublicKeys(ed->publicKey, x->publicKey);
    Participant fresh;
    fresh.id = "B-2";
    ASSERT_TRUE(members->saveAll({found, fresh}));
  }

  ServerResponse lookUp() {
    return runSync(members->requestParticipantIds(members->participantsAll()));
  }

  TempDir folder;
  int status = 200;
  std::string body;
  TlsTestServer keyManager;
  std::unique_ptr<ParticipantController> members;
};

TEST_F(MemberLookupAnswers, AnAnswerThatDoesNotFitChangesNoMember) {
  const std::vector<Participant> before = members->participantsAll();
  struct Case {
    const char* what;
    int status;
    std::string body;
  };
  // An answer is accepted only as a JSON list with exactly one entry per member sent, each a
  // non-empty one-line string of limited length, and not the text "null". A 503 status is refused
  // too.
  const Case cases[] = {
      {"one entry too few", 200, R"(["t1"])"},
      {"one entry too many", 200, R"(["t1", "t2", "t3"])"},
      {"the word null", 200, R"(["t1", "null"])"},
      {"two lines", 200, R"(["t1", "t2\nt3"])"},
      {"an empty id", 200, R"(["t1", ""])"},
      {"too long an id", 200, "[\"t1\", \"" + std::string(201, 'x') + "\"]"},
      {"an object", 200, R"(["t1", {"id": "t2"}])"},
      {"no list", 200, R"({"A-1": "t1"})"},
      {"no JSON", 200, "<html>Wartung</html>"},
      {"refused", 503, R"(["t1", "t2"])"},
  };
  for (const auto& c : cases) {
    status = c.status;
    body = c.body;
    ServerResponse answer = lookUp();
    EXPECT_TRUE(answer.hasError()) << c.what;
    const std::vector<Participant> after = members->participantsAll();
    ASSERT_EQ(after.size(), before.size()) << c.what;
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_TRUE(after[i].sameRecord(before[i])) << c.what << ": " << after[i].id;
  }
  const TestRequest& sent = keyManager.requests().back();
  EXPECT_EQ(sent.path, "/key-manager/profiles2ids.php");
  EXPECT_EQ(sent.header("Content-Type"), "application/json; charset=utf-8");
  // The request lists the member ids in store order as JSON objects.
  EXPECT_EQ(sent.body, R"([{"id":"A-1"},{"id":"B-2"}])");
}

TEST_F(MemberLookupAnswers, AChangedParticipantIdTakesTheOldKeyAlong) {
  body = R"(["t1", "t2"])";
  ASSERT_FALSE(lookUp().hasError());
  EXPECT_TRUE(members->participantById("A-1")->k);  // same id: the key stays
  EXPECT_EQ(members->participantById("B-2")->p, "t2");

  // A changed participant id drops the stored key. A JSON null clears the participant id instead
  // of storing the text "null".
  body = R"(["t9", null])";
  ASSERT_FALSE(lookUp().hasError());
  EXPECT_EQ(members->participantById("A-1")->p, "t9");
  EXPECT_FALSE(members->participantById("A-1")->k);
  // Not found: no participant id at all, never the text "null".
  EXPECT_FALSE(members->participantById("B-2")->p);
}

}  // namespace
}  // namespace vorlix::test

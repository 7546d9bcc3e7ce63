// Key submission, the registration check and code redemption against a
// small HTTPS peer that plays the voting server with the "server" keys.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "exchange/http_controller.h"
#include "utils/settings.h"
#include "support/tls_test_server.h"
#include "support/vectors.h"
#include "utils/yaml_converter.h"
#include "wallet_fixture.h"

namespace vorlix::test {
namespace {

// The wallet password: SetUp locks the test wallet's keys with it, and storedWallet unlocks the
// saved copy with it, so both places must use the same value.
const PasswordUnits kPassword = u"geheim";

// The voting server's side: reads signed requests, decrypts "~" fields and
// answers signed with the server's keys.
class FakeVotingServer {
 public:
  using Reply = std::function<TestResponse(const Map& request, FakeVotingServer& self)>;

  // Every request the TLS peer receives goes to handle. The server's X25519 and Ed25519 key pairs
  // come from the seeds under "server" in keys.json, the same vector whose public keys makeServer
  // puts into the wallet's server entry. The client's CA file is swapped for the peer's CA so the
  // wallet accepts the peer's certificate, and the old value is kept for the destructor.
  FakeVotingServer() : _tls([this](const TestRequest& r) { return handle(r); }) {
    auto keys = loadVector("keys.json")["server"];
    _identity.keyPairX = MyEcCrypt::createKeyPairXFromSeed(hexBytes(keys["x25519_seed_hex"]));
    _identity.keyPairEd = MyEcCrypt::createKeyPairEdFromSeed(hexBytes(keys["ed25519_seed_hex"]));
    _savedCa = Settings::current().caFile;
    Settings::current().caFile = _tls.caFile();
  }
  // Puts back the CA file that was current before construction, so tests after this one do not
  // keep trusting this peer.
  ~FakeVotingServer() { Settings::current().caFile = _savedCa; }

  // A later registration for the same message type replaces the earlier one, which lets a test
  // change the answer between two calls.
  void on(const std::string& messageType, Reply reply) { _replies[messageType] = std::move(reply); }
  [[nodiscard]] std::string url() const { return _tls.url("/vorlix"); }
  // Every parsed request is recorded here before its reply is looked up, including those that got
  // the 400 answer.
  [[nodiscard]] const std::vector<Map>& received() const { return _received; }

  // A "~" field of a request, opened with the sender's X25519 key.
  [[nodiscard]] std::string open(const Map& request, const std::string& field) const {
    // The sender's public X25519 key is read from the request's "Public-Key" text and paired with
    // the server's private X25519 key, the pair the wallet used to encrypt the field.
    auto sender = MyEcCrypt::publicKeysFromConcatText(request.get("Public-Key").asString());
    return MyAesCrypt::decryptMessage(*_identity.keyPairX, request.get(field).asString(),
                                      *sender.x);
  }
  // A text encrypted for the sender of a request.
  [[nodiscard]] std::string sealFor(const Map& request, const std::string& text) const {
    // Same key pairing as open, in the opposite direction, so the wallet can decrypt the text with
    // its own private key.
    auto sender = MyEcCrypt::publicKeysFromConcatText(request.get("Public-Key").asString());
    return MyAesCrypt::encryptMessage(*_identity.keyPairX, text, *sender.x);
  }
  // The body is signed with the server identity whatever the status, so a test can send a
  // correctly signed refusal such as 403 or 404.
  [[nodiscard]] TestResponse signedAnswer(int status, Map body) const {
    TestResponse response;
    response.status = status;
    response.body = HttpController().createServerRequest(_identity, std::move(body));
    return response;
  }

 private:
  // Everything before the first newline is skipped and the rest is read as YAML. If there is no
  // newline, npos + 1 wraps to 0 and the whole body is parsed.
  TestResponse handle(const TestRequest& request) {
    const auto lineEnd = request.body.find('\n');
    Map message = YamlConverter().toMap(request.body.substr(lineEnd + 1));
    _received.push_back(message);
    const std::string* type = message.get("Message-Type").string();
    auto reply = type ? _replies.find(*type) : _replies.end();
    // A request with no text type or an unregistered type gets a signed 400 answer with "Error:
    // unexpected".
    if (reply == _replies.end()) return signedAnswer(400, Map{{"Error", "unexpected"}});
    return reply->second(message, *this);
  }

  TlsTestServer _tls;
  // Holds only the server's key pairs, which are used both to sign answers and to open or seal "~"
  // fields.
  Account _identity;
  std::string _savedCa;
  // The reply for each message type. Tests may fill this in before or after SetUp, because the
  // peer outlives TearDown and SetUp calls.
  std::map<std::string, Reply> _replies;
  std::vector<Map> _received;
};

// The peer is a member, so it is constructed before SetUp runs and its URL is ready for the server
// entry. Each test starts with an unlocked wallet "Anna" that has one server pointing at the peer,
// is registered with the controller, and uses the event id "g1/e1".
class KeySubmissionTest : public MainControllerTest {
 protected:
  void SetUp() override {
    MainControllerTest::SetUp();
    wallet = makeUnlockedWallet("Anna", kPassword);
    server = makeServer(peer.url(), "Demo");
    wallet->servers.push_back(server);
    // This stores the wallet and makes it current. A failed assert here only ends SetUp.
    ASSERT_TRUE(mc->onWalletDecrypted(wallet));
    event.eventId = "g1/e1";
  }

  // Reads the wallet back from the controller's store, not from memory, and unlocks its accounts
  // and each server's user ids. Assertions on the result therefore check what was actually saved.
  [[nodiscard]] std::shared_ptr<Wallet> storedWallet() const {
    auto stored = Wallet::fromYaml(*mc->getYamlWallet(wallet->walledId()));
    EXPECT_TRUE(stored && stored->decryptAccounts(kPassword));
    for (auto& entry : stored->servers) EXPECT_TRUE(entry->decryptAccountsUserId(kPassword));
    return stored;
  }

  FakeVotingServer peer;
  std::shared_ptr<Wallet> wallet;
  std::shared_ptr<VotingServer> server;
  VotingEvent event;
};

TEST_F(KeySubmissionTest, AcceptedSubmissionAddsAndStoresTheEventAccount) {
  std::string credentialSeen;
  peer.on("key-submission", [&](const Map& request, FakeVotingServer& self) {
    // The credential arrives only in the encrypted "Credential~" field, so it is read with the
    // server keys.
    credentialSeen = self.open(request, "Credential~");
    return self.signedAnswer(200, Map{{"Message-Type", "key-submission-response"}});
  });
  // Arguments are credential, event, server and participant id. The participant id reaches the
  // server as "From".
  auto result = runSync(wallet->keySubmission("TAN-0815", event, server, "p-77", {}));
  EXPECT_EQ(result.keySubmissionOk, true);
  ASSERT_TRUE(result.keySubmissionResponse.has_value());
  EXPECT_EQ(result.keySubmissionResponse->statusCode, 200);

  ASSERT_EQ(peer.received().size(), 1u);
  const Map& request = peer.received()[0];
  EXPECT_EQ(credentialSeen, "TAN-0815");
  EXPECT_EQ(request.get("Event-Id"), Value("g1/e1"));
  EXPECT_EQ(request.get("From"), Value("p-77"));

  auto account = wallet->accountForEvent(*server, "g1/e1");
  ASSERT_NE(account, nullptr);
  // The request is signed with the new event account's keys, not with the wallet's own account.
  EXPECT_EQ(request.get("Public-Key"), Value(account->publicKeysConcat()));
  EXPECT_TRUE(account->privateKeyXB64Enc && account->privateKeyEdB64Enc);
  EXPECT_TRUE(account->dateC.has_value());

  // Saved at once, the credential never with it.
  auto stored = storedWallet();
  auto storedAccount = stored->accountForEvent(*stored->servers[0], "g1/e1");
  ASSERT_NE(storedAccount, nullptr);
  EXPECT_EQ(storedAccount->userId, "p-77");
  EXPECT_EQ(storedAccount->publicKeysConcat(), account->publicKeysConcat());
  // The raw saved text is searched so that the credential cannot be present in any form in the
  // stored YAML.
  EXPECT_EQ(mc->getYamlWallet(wallet->walledId())->find("TAN-0815"), std::string::npos);
}

TEST_F(KeySubmissionTest, RefusedSubmissionLeavesWalletAndStoreUnchanged) {
  auto existing = makeVotingAccount("p-1", "g1/e1");
  ASSERT_TRUE(wallet->addAccount(*server, existing));
  ASSERT_TRUE(mc->onWalletChanged());
  // The saved text and keys are captured before the refused call, so the 403 case can be compared
  // byte for byte.
  const std::string storedBefore = *mc->getYamlWallet(wallet->walledId());
  const std::string keysBefore = existing->publicKeysConcat();

  peer.on("key-submission", [](const Map&, FakeVotingServer& self) {
    return self.signedAnswer(403, Map{{"Error", "Falscher Code"}});
  });
  auto result = runSync(wallet->keySubmission("TAN", event, server, "p-2", {}));
  EXPECT_EQ(result.keySubmissionOk, false);
  ASSERT_TRUE(result.keySubmissionResponse.has_value());
  EXPECT_NE(result.keySubmissionResponse->statusCode, 200);
  EXPECT_EQ(server->accounts.size(), 1u);
  EXPECT_EQ(existing->userId, "p-1");
  EXPECT_EQ(existing->publicKeysConcat(), keysBefore);
  EXPECT_EQ(*mc->getYamlWallet(wallet->walledId()), storedBefore);

  // Accepted for the same event: the existing account takes the new keys.
  peer.on("key-submission", [](const Map&, FakeVotingServer& self) {
    return self.signedAnswer(200, Map{{"Message-Type", "key-submission-response"}});
  });
  result = runSync(wallet->keySubmission("TAN", event, server, "p-2", {}));
  EXPECT_EQ(result.keySubmissionOk, true);
  EXPECT_EQ(server->accounts.size(), 1u);
  EXPECT_EQ(existing->userId, "p-2");
  EXPECT_NE(existing->publicKeysConcat(), keysBefore);
  EXPECT_EQ(storedWallet()->servers[0]->accounts[0]->userId, "p-2");
}

TEST_F(KeySubmissionTest, SubmitWithoutCredentialSendsNothing) {
  Account own = *wallet->account;
  own.userId = "p-1";
  // A copy of the wallet account with a user id but no credential. The call must fail before any
  // request is sent.
  ServerResponse response = runSync(own.submitIdToServer(*server));
  EXPECT_EQ(response.errorMessage(), "[ERROR]: Credential nay not be null");
  EXPECT_NE(response.statusCode, 200);
  EXPECT_TRUE(peer.received().empty());
}

TEST_F(KeySubmissionTest, RegistrationCheckComparesTheRegisteredKeys) {
  Account own = *wallet->account;
  own.userId = "p-1";
  const std::string mine = own.publicKeysConcat();
  // An unrelated key set, used to show that a key mismatch gives false.
  const std::string other = makeVotingAccount("x", std::nullopt)->publicKeysConcat();
  const struct {
    const char* name;
    int status;
    // Expected result: true when the trimmed key equals ours, false when the record has another
    // key or none, and empty when there is no record or the status is not 200.
    Value participantData;  // null: no "Participant-Data"
    std::optional<bool> valid;
  } cases[] = {
      {"same keys, white space around", 200, Map{{"public_key", "  " + mine + " \n"}}, true},
      {"other keys", 200, Map{{"public_key", other}}, false},
      {"record without key", 200, Map{{"name", "x"}}, false},
      {"no record", 200, Value(), std::nullopt},
      {"refused", 404, Map{{"public_key", mine}}, std::nullopt},
  };
  for (const auto& c : cases) {
    // The reply captures c by reference and is registered again on each loop pass. runSync
    // finishes before the next pass, so it always answers with the current case.
    peer.on("participant-details-request", [&](const Map& request, FakeVotingServer& self) {
      EXPECT_EQ(request.get("Participant-Id"), Value("p-1"));
      Map body{{"Message-Type", "participant-details-response"}};
      // A null value leaves "Participant-Data" out of the body entirely.
      if (!c.participantData.isNull()) body.set("Participant-Data", c.participantData);
      return self.signedAnswer(c.status, std::move(body));
    });
    PubKeysOnServerCheck check = runSync(own.checkUsersPubKeyOnServer(*server));
    EXPECT_EQ(check.valid, c.valid) << c.name;
    ASSERT_TRUE(check.response.has_value()) << c.name;
    EXPECT_EQ(check.response->statusCode, c.status) << c.name;
  }

  const size_t sent = peer.received().size();
  // Without a user id the check returns neither a verdict nor a response, and the request count is
  // unchanged.
  own.userId.reset();
  PubKeysOnServerCheck none = runSync(own.checkUsersPubKeyOnServer(*server));
  EXPECT_FALSE(none.valid.has_value());
  EXPECT_FALSE(none.response.has_value());
  EXPECT_EQ(peer.received().size(), sent) << "nothing is sent without a user id";
}

TEST_F(KeySubmissionTest, RedeemedCodeBecomesAStoredEventAccount) {
  std::string codeSeen;
  std::string credentialSeen;
  std::string temporaryId;
  peer.on("lot-request", [&](const Map& request, FakeVotingServer& self) {
    // The lot code is encrypted like the credential. "From" holds the temporary id that signs this
    // request.
    codeSeen = self.open(request, "Lot-Code~");
    temporaryId = request.get("From").asString();
    return self.signedAnswer(
        200,
        Map{{"Lot-Content~", self.sealFor(request, "participant_id: p-5\ncredential: 0042\n")}});
  });
  peer.on("key-submission", [&](const Map& request, FakeVotingServer& self) {
    credentialSeen = self.open(request, "Credential~");
    return self.signedAnswer(200, Map{{"Message-Type", "key-submission-response"}});
  });

  auto result = runSync(wallet->requestVotingCredentialsFromLot(event, "AB-12", server));
  EXPECT_EQ(result.lotOk, true);
  EXPECT_EQ(result.keySubmissionOk, true);
  EXPECT_EQ(codeSeen, "AB-12");
  EXPECT_EQ(credentialSeen, "0042");
  // 36 characters is the hyphenated UUID text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(temporaryId.size(), 36u) << "a random UUID signs the code request";
  // The only account kept is the one made by the key submission. The identity that signed the lot
  // request is not added.
  ASSERT_EQ(server->accounts.size(), 1u) << "the throwaway identity is not kept";
  EXPECT_EQ(server->accounts[0]->userId, "p-5");
  EXPECT_EQ(storedWallet()->servers[0]->accounts[0]->userId, "p-5");
}

TEST_F(KeySubmissionTest, RejectedCodeGivesTheReason) {
  const struct {
    Map body;
    const char* error;
  } cases[] = {
      {Map{{"Rejection-Reason", "  Code bereits verwendet \n"}}, "[ERROR]: Code bereits verwendet"},
      {Map{{"Message-Type", "lot-response"}}, "[ERROR]: Unexpected error"},
  };
  for (const auto& c : cases) {
    peer.on("lot-request",
            [&](const Map&, FakeVotingServer& self) { return self.signedAnswer(200, c.body); });
    auto result = runSync(wallet->requestVotingCredentialsFromLot(event, "AB-12", server));
    EXPECT_EQ(result.lotOk, false);
    ASSERT_TRUE(result.lotResponse.has_value());
    EXPECT_EQ(result.lotResponse->errorMessage(), c.error);
    // An empty value shows that no key submission was tried after the rejected code.
    EXPECT_FALSE(result.keySubmissionOk.has_value());
    EXPECT_TRUE(server->accounts.empty());
  }
}

// Success means the account is in the wallet and saved: a wallet that cannot
// take it sends nothing, and one that cannot be saved reports the failure.
TEST_F(KeySubmissionTest, AccountThatCannotBeKeptIsAFailure) {
  // Registered once before the loop. The peer is not rebuilt by SetUp, so this reply serves every
  // case.
  peer.on("key-submission", [](const Map&, FakeVotingServer& self) {
    return self.signedAnswer(200, Map{{"Message-Type", "key-submission-response"}});
  });
  const struct {
    const char* name;
    std::function<void()> breakIt;
    // Failures found before sending (server missing, wallet locked) reach the peer zero times.
    // Save failures happen after the accepted answer, so exactly one request arrives.
    bool sent;
    const char* error;
  } cases[] = {
      {"server not in the wallet", [this] { wallet->servers.clear(); }, false,
       "[ERROR]: Der Server ist nicht im Schlüsselbund eingetragen."},
      {"wallet locked", [this] { wallet->pwdBytes.reset(); }, false,
       "[ERROR]: Der Schlüsselbund ist gesperrt."},
      {"wallet cannot be saved", [this] { mc->walletsBox->close(); }, true,
       "[ERROR]: Der Schlüsselbund konnte nicht gespeichert werden."},
      {"no way to save it", [this] { wallet->saveChanges = nullptr; }, true,
       "[ERROR]: Der Schlüsselbund konnte nicht gespeichert werden."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the controller and wallet so each case breaks an intact setup. The lambdas read
    // wallet and mc through this when called, so they act on the new objects.
    TearDown();
    SetUp();
    c.breakIt();
    // The peer keeps its received list across SetUp, so the count is compared with the value
    // before this case.
    const size_t before = peer.received().size();
    auto result = runSync(wallet->keySubmission("TAN", event, server, "p-3", {}));
    EXPECT_EQ(result.keySubmissionOk, false);
    ASSERT_TRUE(result.keySubmissionResponse.has_value());
    EXPECT_EQ(result.keySubmissionResponse->errorMessage(), c.error);
    EXPECT_EQ(peer.received().size(), before + (c.sent ? 1 : 0));
  }
}

// The wallet saves through what it was given, not through the application
// controller.
TEST_F(KeySubmissionTest, AcceptedAccountIsSavedThroughTheWalletsSaver) {
  peer.on("key-submission", [](const Map&, FakeVotingServer& self) {
    return self.signedAnswer(200, Map{{"Message-Type", "key-submission-response"}});
  });
  int saves = 0;
  // Replaces the wallet's saver. It checks that it gets the same wallet object and that the
  // account is already added. A default StoreResult counts as a successful save, since the call is
  // expected to succeed.
  wallet->saveChanges = [&](Wallet& changed) {
    EXPECT_EQ(&changed, wallet.get());
    EXPECT_NE(changed.accountForEvent(*server, "g1/e1"), nullptr) << "added before saving";
    ++saves;
    return StoreResult{};
  };
  const std::string storedBefore = *mc->getYamlWallet(wallet->walledId());
  auto result = runSync(wallet->keySubmission("TAN", event, server, "p-4", {}));
  EXPECT_EQ(result.keySubmissionOk, true);
  EXPECT_EQ(saves, 1);
  // The controller's stored text is unchanged, so saving went only through saveChanges.
  EXPECT_EQ(*mc->getYamlWallet(wallet->walledId()), storedBefore);
}

}  // namespace
}  // namespace vorlix::test

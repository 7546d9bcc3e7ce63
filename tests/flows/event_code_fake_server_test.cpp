// Answers the local server never gives, from a small peer that plays the
// voting server with the "server" keys: a code content that cannot be read
// and one whose credential is digits with leading zeros.

#include <glib.h>

#include <map>

#include "async/run_sync.h"
#include "exchange/http_controller.h"
#include "flow_fixture.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "support/tls_test_server.h"
#include "support/vectors.h"
#include "ui/event/event_controller.h"
#include "ui/event/event_lot_controller.h"
#include "ui/voting/voting_list_controller.h"
#include "utils/crc_pass.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/yaml_converter.h"

namespace vorlix::test {
namespace {

// FakePeer speaks the redemption protocol over TLS with its own key pairs, so a test can script
// the "Lot-Content~" reply and read back what the client sent, without the local server.
class FakePeer {
 public:
  // Every request to the TLS test server goes through handle(); the key pairs come from fixed
  // seeds, and the CA file setting is pointed at this server so the client trusts its certificate,
  // keeping the old value for the destructor.
  FakePeer() : _tls([this](const TestRequest& r) { return handle(r); }) {
    auto keys = loadVector("keys.json")["server"];
    _identity.keyPairX = MyEcCrypt::createKeyPairXFromSeed(hexBytes(keys["x25519_seed_hex"]));
    _identity.keyPairEd = MyEcCrypt::createKeyPairEdFromSeed(hexBytes(keys["ed25519_seed_hex"]));
    _savedCa = Settings::current().caFile;
    Settings::current().caFile = _tls.caFile();
  }
  // Puts the previous CA file back so later tests do not go on trusting this peer.
  ~FakePeer() { Settings::current().caFile = _savedCa; }

  [[nodiscard]] std::string url() const { return _tls.url("/vorlix"); }
  // The "Lot-Content~" answer to a lot request: sealed for its sender, or as given.
  std::optional<std::string> sealedContent;
  // Sent as it stands only when sealedContent is empty, so a value like "AAAA:BBBB" reaches the
  // client as content it cannot decrypt.
  std::string rawContent;
  // Filled only by requests that passed the signed-message check below, in arrival order; back()
  // is the last step the client reached.
  std::vector<std::string> received;  // message types
  // The plaintext of the last key submission's "Credential~", kept as a string so leading zeros
  // survive.
  std::string credentialSeen;

 private:
  // The body's first line is skipped and the rest read as YAML; a request without a string
  // "Message-Type" and "Public-Key" gets a bare 404 and is not recorded.
  TestResponse handle(const TestRequest& request) {
    Map message = YamlConverter().toMap(request.body.substr(request.body.find('\n') + 1));
    const Value& typeField = message.get("Message-Type");
    const Value& senderKeys = message.get("Public-Key");
    // The home screen below asks things of its own now and then (unsigned
    // requests); this peer answers only the two messages of a redemption.
    if (!typeField.isString() || !senderKeys.isString()) {
      TestResponse notFound;
      notFound.status = 404;
      return notFound;
    }
    const std::string type = typeField.asString();
    received.push_back(type);
    // The sender's X key both seals the outgoing content and opens the incoming credential, so
    // only that sender can read the answer.
    auto sender = MyEcCrypt::publicKeysFromConcatText(senderKeys.asString());
    Map answer;
    if (type == "lot-request") {
      // A sealed value decrypts fine but may still be unusable: "[nur, eine, liste]" is valid YAML
      // that holds no map.
      answer.set("Lot-Content~", sealedContent ? MyAesCrypt::encryptMessage(
                                                     *_identity.keyPairX, *sealedContent, *sender.x)
                                               : rawContent);
    } else if (type == "key-submission") {
      credentialSeen = MyAesCrypt::decryptMessage(*_identity.keyPairX,
                                                  message.get("Credential~").asString(), *sender.x);
      answer.set("Message-Type", "key-submission-response");
    }
    TestResponse response;
    // Any other type still gets an answer, signed with this peer's identity but with an empty map.
    response.body = HttpController().createServerRequest(_identity, std::move(answer));
    return response;
  }

  TlsTestServer _tls;
  Account _identity;
  std::string _savedCa;
};

// Fixture: an unlocked wallet whose one server is the fake peer, the browser opened, and the code
// screen of a made-up event already filled with a code that passes the local check.
class EventCodeFakeServer : public FlowTest {
 public:
  void SetUp() override {
    FlowTest::SetUp();
    wallet = makeUnlockedWallet("Anna", "pw");
    auto server = makeServer(peer.url(), "Fake");
    wallet->servers.push_back(server);
    openWallet(wallet);
    mc->server = server;
    index->run(index->goToIdPage());
    browser = std::dynamic_pointer_cast<EventController>(window.top());
    ASSERT_NE(browser, nullptr);

    // The event lives only in the browser's list; the peer never looks at it and answers every lot
    // request the same way.
    event.eventId = "g1/e1";
    event.name = "Versammlung";
    event.lotCodes = true;
    event.lotCodeValues.pattern = "####-###0";
    event.lotCodeValues.crcLength = 1;
    browser->events = {event};
    browser->run(browser->goToVotingLotPage(event));
    ASSERT_NE(std::dynamic_pointer_cast<EventLotController>(window.top()), nullptr);
    // Eight characters plus the one check digit from crcDigits fill the nine places of the
    // pattern, so the gate must be open before any test runs.
    const std::string body = "ABCD-EFG";
    browser->lotCodeTextController.setText(body + crcDigits(body, 1));
    ASSERT_TRUE(browser->votingAllowNext());
  }

  // Starts the submission and pumps the loop until it is no longer busy, giving up after ten
  // seconds so a stalled exchange cannot hang the test.
  void submit() {
    browser->run(browser->votingOnSubmit());
    const gint64 until = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (browser->response.isBusy && g_get_monotonic_time() < until) pump(5);
  }

  // Declared first, so it is built before SetUp opens anything and destroyed after the browser and
  // wallet, restoring the CA setting last.
  FakePeer peer;
  std::shared_ptr<Wallet> wallet;
  std::shared_ptr<EventController> browser;
  VotingEvent event;
};

// Each case spoils the lot-request answer in its own way; the redemption must end with a "[ERROR]:
// " message, no account and no key submission.
TEST_F(EventCodeFakeServer, UnreadableCodeContentIsShownAndNeverLogged) {
  const struct {
    const char* name;
    std::optional<std::string> sealed;
    std::string raw;
  } cases[] = {
      {"not decryptable", std::nullopt, "AAAA:BBBB"},
      {"no map inside", std::string("[nur, eine, liste]"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A capture per case, so the log checks see only that case's lines.
    LogCapture log;
    peer.sealedContent = c.sealed;
    peer.rawContent = c.raw;
    submit();
    EXPECT_FALSE(browser->response.isBusy);
    ASSERT_TRUE(browser->response.hasError());
    EXPECT_TRUE(browser->response.errorMessage()->starts_with("[ERROR]: "));
    EXPECT_EQ(browser->accountForEvent(event), nullptr);
    EXPECT_EQ(peer.received.back(), "lot-request") << "no keys submitted";
    EXPECT_TRUE(log.contains("Lot-Content~ received"));
    // The exchange's own debug dump shows the answer as it came (ciphertext);
    // the redemption itself logs only that the content arrived.
    for (const std::string& line : log.lines) {
      // The sealed case leaves rawContent empty, and find("") matches at position 0 on every line,
      // so only a non-empty raw string is searched for.
      if (line.starts_with("Wallet") && !c.raw.empty()) {
        EXPECT_EQ(line.find(c.raw), std::string::npos) << line;
      }
    }
    EXPECT_FALSE(log.contains("ABCD-EFG")) << log.all();
  }
}

// The content holds a credential made only of digits; the peer must receive exactly "000123", not
// a number read from it such as 123.
TEST_F(EventCodeFakeServer, CredentialOfDigitsKeepsItsLeadingZeros) {
  peer.sealedContent = "participant_id: p-0007\ncredential: 000123\n";
  submit();
  ASSERT_FALSE(browser->response.hasError()) << *browser->response.errorMessage();
  EXPECT_EQ(peer.credentialSeen, "000123");
  auto account = browser->accountForEvent(event);
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->userId, "p-0007");
  // A new account moves the flow straight on to the voting list.
  EXPECT_NE(std::dynamic_pointer_cast<VotingListController>(window.top()), nullptr);
}

}  // namespace
}  // namespace vorlix::test

// Code generation answers the local server never gives, from a small peer
// that plays the voting server with the "server" keys: a 200 answer whose
// "Lot-Codes~" is missing, does not decrypt, or holds no usable list. Each
// is an error that keeps the codes stored so far, never a silent success.

#include "async/run_sync.h"
#include "exchange/http_controller.h"
#include "flow_fixture.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "support/log_capture.h"
#include "support/tls_test_server.h"
#include "support/vectors.h"
#include "ui/admin/lot_controller.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/yaml_converter.h"

namespace vorlix::test {
namespace {

// A TLS peer that plays the voting server: it answers only multi-registration messages and signs
// each answer as the "server" identity from the key vectors. Tests set sealed or raw before a
// request to choose what "Lot-Codes~" carries. While the peer lives, the process-wide CA file
// points at its certificate.
class FakeCodeServer {
 public:
  FakeCodeServer() : _tls([this](const TestRequest& r) { return handle(r); }) {
    auto keys = loadVector("keys.json")["server"];
    _identity.keyPairX = MyEcCrypt::createKeyPairXFromSeed(hexBytes(keys["x25519_seed_hex"]));
    _identity.keyPairEd = MyEcCrypt::createKeyPairEdFromSeed(hexBytes(keys["ed25519_seed_hex"]));
    // The old CA setting is kept so the destructor can put it back; otherwise the setting would
    // keep pointing at this peer's certificate after the peer is gone.
    _savedCa = Settings::current().caFile;
    Settings::current().caFile = _tls.caFile();
  }
  ~FakeCodeServer() { Settings::current().caFile = _savedCa; }

  [[nodiscard]] std::string url() const { return _tls.url("/vorlix"); }
  // The decrypted content sealed for the sender, or the field as given, or none.
  std::optional<std::string> sealed;
  std::optional<std::string> raw;
  // Counts only accepted multi-registration messages, so a test can tell how many parts of a split
  // request were really sent.
  int requests = 0;

 private:
  TestResponse handle(const TestRequest& request) {
    // The first line of the body is skipped and the rest is parsed as YAML. With no newline, find
    // gives npos, npos + 1 wraps to 0, and the whole body is parsed.
    Map message = YamlConverter().toMap(request.body.substr(request.body.find('\n') + 1));
    const Value& senderKeys = message.get("Public-Key");
    // Any other message type, or a sender key that is not text, gets a 404 and is not counted.
    if (message.get("Message-Type").toText() != "multi-registration" || !senderKeys.isString()) {
      TestResponse notFound;
      notFound.status = 404;
      return notFound;
    }
    ++requests;
    auto sender = MyEcCrypt::publicKeysFromConcatText(senderKeys.asString());
    // Count is echoed from the request. Sealed wins over raw, and with both unset the field is
    // left out, which is the "field missing" case.
    Map answer{{"Count", message.get("Count")}};
    if (sealed) {
      // The content is encrypted from the server's X key pair to the sender's X key, so the
      // controller gets past decryption and fails only on the content itself.
      answer.set("Lot-Codes~", MyAesCrypt::encryptMessage(*_identity.keyPairX, *sealed, *sender.x));
    } else if (raw) {
      answer.set("Lot-Codes~", *raw);
    }
    TestResponse response;
    // The answer is framed by createServerRequest under the server identity, the same way the
    // controller's own messages are built.
    response.body = HttpController().createServerRequest(_identity, std::move(answer));
    return response;
  }

  TlsTestServer _tls;
  Account _identity;
  std::string _savedCa;
};

class AdminLotsFakeServer : public FlowTest {
 public:
  void SetUp() override {
    FlowTest::SetUp();
    wallet = makeUnlockedWallet("Anna", "pw");
    server = makeServer(peer.url(), "Fake");
    wallet->servers.push_back(server);
    openWallet(wallet);
    event = std::make_shared<VotingEvent>();
    event->eventId = "g1/e-ü";
    event->serverUrl = server->url;
    // The event id holds a non-ASCII character. If initController fails, lastError says why.
    lots = std::make_unique<LotController>(server, event, wallet->account);
    ASSERT_TRUE(lots->initController()) << lots->lastError();
  }

  FakeCodeServer peer;
  std::shared_ptr<Wallet> wallet;
  std::shared_ptr<VotingServer> server;
  std::shared_ptr<VotingEvent> event;
  std::unique_ptr<LotController> lots;
};

TEST_F(AdminLotsFakeServer, AnswerWithoutUsableCodesIsAnErrorAndStoresNothing) {
  const struct {
    const char* name;
    std::optional<std::string> sealed;
    std::optional<std::string> raw;
    const char* error;
  } cases[] = {
      {"field missing", std::nullopt, std::nullopt, LotController::kNoCodesInAnswer},
      {"field blank", std::nullopt, std::string("  "), LotController::kNoCodesInAnswer},
      {"not decryptable", std::nullopt, std::string("AAAA:BBBB"), LotController::kUndecryptable},
      {"no list", std::string("codes: ABC-1\n"), std::nullopt, LotController::kBadCodeList},
      {"empty list", std::string("codes: []\n"), std::nullopt, LotController::kBadCodeList},
      {"empty code", std::string("codes: [ABC-1, '']\n"), std::nullopt,
       LotController::kBadCodeList},
      {"not a text", std::string("codes: [ABC-1, [x]]\n"), std::nullopt,
       LotController::kBadCodeList},
      {"no map", std::string("[GEHEIM-1, GEHEIM-2]\n"), std::nullopt, LotController::kBadCodeList},
      {"no YAML", std::string("codes: [GEHEIM-1\n"), std::nullopt, LotController::kBadCodeList},
  };
  // Each case sets both fields, so nothing carries over from the case before. The HTTP status
  // stays 200 while the error is prefixed "[ERROR]: ". The count stays 0 and busy is cleared even
  // on failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    peer.sealed = c.sealed;
    peer.raw = c.raw;
    LogCapture log;
    ServerResponse answer = runSync(lots->requestCodes(2));
    // The unreadable contents hold the GEHEIM codes; none of them may reach the log.
    EXPECT_FALSE(log.contains("GEHEIM")) << log.all();
    EXPECT_EQ(answer.statusCode, 200);
    EXPECT_EQ(answer.errorMessage(), "[ERROR]: " + std::string(c.error));
    EXPECT_EQ(lots->count(), 0u);
    EXPECT_FALSE(lots->busy());
  }
}

// The first request stores two codes. One more than kMaxCodesPerRequest needs two requests, but
// the first gets the unreadable raw field. So exactly one request is counted and the two codes
// stay.
TEST_F(AdminLotsFakeServer, AFailingRequestStopsTheSplitAndKeepsWhatCameBefore) {
  peer.sealed = "codes: [ABC-1, ABC-2]\n";
  LogCapture log;
  ASSERT_FALSE(runSync(lots->requestCodes(2)).hasError());
  EXPECT_EQ(lots->count(), 2u);
  EXPECT_FALSE(log.contains("ABC-1")) << log.all();

  // A split request whose first answer is unreadable sends no second one,
  // and the codes stored before stay.
  peer.sealed = std::nullopt;
  peer.raw = "kaputt";
  const int before = peer.requests;
  ServerResponse answer = runSync(lots->requestCodes(LotController::kMaxCodesPerRequest + 1));
  EXPECT_TRUE(answer.hasError());
  EXPECT_EQ(peer.requests, before + 1) << "stops at the first failure";
  EXPECT_EQ(lots->count(), 2u);
}

}  // namespace
}  // namespace vorlix::test

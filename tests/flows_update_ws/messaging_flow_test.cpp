/*
 * Tests the messaging connection of WsController against a development server or a scripted
 * WsTestPeer. The fixture gives MainController a wallet whose account has fresh keys marked as
 * confirmed on the server, and WsController reads that account through
 * MainController::currentAccount, so locking or replacing the wallet changes what it sees. Each
 * test points Settings::messagingHost at its server, calls initWs and polls with waitUntil, which
 * keeps the main loop running in 20 ms steps. TearDown drops the wallet before closeWs so that no
 * reconnection is scheduled, and then restores the saved settings.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "async/run_sync.h"
#include "async/sleep.h"
#include "utils/controller_registry.h"
#include "exchange/http_controller.h"
#include "app/main_controller.h"
#include "exchange/ws_client/ws_controller.h"
#include "utils/settings.h"
#include "objects/account.h"
#include "objects/voting_server.h"
#include "objects/wallet.h"
#include "support/devserver_fixture.h"
#include "utils/crypt/my_aes_crypt.h"
#include "ws_test_peer.h"

namespace vorlix {
namespace {

using namespace std::chrono_literals;
using test::DevServer;
using test::WsTestPeer;

// Wrapping the sleep in a task lets runSync keep the main loop, and with it the socket callbacks,
// running for the given time.
Task<void> waitFor(std::chrono::milliseconds duration) { co_await sleepFor(duration); }

// Runs the main loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
  // The deadline is checked only after the condition has failed, so a condition that turns true on
  // the last poll still counts; with the 10 s default and 20 ms steps that is about 500 polls.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    runSync(waitFor(20ms));
  }
  return true;
}

class MessagingFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests overwrite messagingHost; the copy taken here is put back in TearDown.
    _saved = Settings::current();
    main = MainController::create();
    main->wallet = std::make_shared<Wallet>();
    account = std::make_shared<Account>();
    account->mode = Mode::wallet;
    ASSERT_TRUE(account->createNewKeys());
    // With this flag false, initWs does not connect at all, as
    // DoesNotConnectWhileTheKeysAreNotConfirmed shows.
    account->pubKeysOnServerValid = true;
    main->wallet->account = account;
    // The controller gets the account through a function rather than a copy, so a later forgetKey
    // or wallet reset is seen by it.
    ws = std::make_shared<WsController>(&MainController::currentAccount);
    // A short delay keeps the reconnect tests fast; LockingTheWalletClosesWithoutReconnecting
    // waits three times this delay.
    ws->reconnectDelay = 200ms;
    main->wsController = ws;
  }

  void TearDown() override {
    // Locked first, so that nothing reconnects.
    main->wallet.reset();
    runSync(ws->closeWs());
    ws.reset();
    main.reset();
    // Clears the registered controllers so the next test starts without them.
    ControllerRegistry::clear();
    Settings::current() = _saved;
  }

  // The stanzas the peer received, decoded.
  static std::vector<nlohmann::json> stanzas(const WsTestPeer& peer) {
    std::vector<nlohmann::json> all;
    // Each recorded text is parsed as JSON; a text that is not valid JSON throws and fails the
    // test.
    for (const std::string& text : peer.received()) all.push_back(nlohmann::json::parse(text));
    return all;
  }

  Settings _saved;
  std::shared_ptr<MainController> main;
  std::shared_ptr<Account> account;
  std::shared_ptr<WsController> ws;
};

// Registers the wallet account's keys under a participant id that the
// server's demo data offers, so that the service knows them.
void registerWithDemoParticipant(const DevServer& server, Account& account) {
  // Asks the server for its details, stores its public key in the entry, then registers the
  // account under the first demo participant's id and code; an ASSERT failure returns only from
  // this function, hence ASSERT_NO_FATAL_FAILURE at the call sites.
  VotingServer entry;
  entry.url = server.endpoint();
  ServerResponse details = runSync(HttpController().serverRequest(
      Map{{"Message-Type", "server-details-request"}}, nullptr, entry.url));
  ASSERT_EQ(details.statusCode, 200) << details.errorMessage().value_or("");
  entry.setPublicKeyConcat(details.map().get("Public-Key").asString());
  const auto& participant = server.demo().at("participants").at(0);
  account.userId = participant.at("participantId").get<std::string>();
  account.credential = participant.at("verificationCode").get<std::string>();
  ServerResponse registered = runSync(account.submitIdToServer(entry));
  ASSERT_EQ(registered.statusCode, 200) << registered.errorMessage().value_or("");
}

TEST_F(MessagingFlow, AnswersTheWelcomeAndIsAuthenticatedByTheService) {
  DevServer::Options options;
  options.demo = true;
  DevServer server(options);
  ASSERT_NO_FATAL_FAILURE(registerWithDemoParticipant(server, *account));
  Settings::current().messagingHost = server.messagingUrl();

  runSync(ws->initWs());
  // One initWs opens exactly one connection.
  EXPECT_EQ(ws->connectionCount(), 1);
  ASSERT_TRUE(waitUntil([&] { return ws->wsState() == WsState::AUTHENTICATED; }));

  // The service's keys came with the welcome; the answer carried the
  // account's keys and the encrypted test text only.
  EXPECT_EQ(ws->wsServer().from, server.info().at("publicKey").get<std::string>());
  bool answered = false;
  // Every outgoing line must be the auth answer: it names the account's keys and carries one data
  // field, "test~", whose encrypted text contains a ':'.
  for (const auto& line : ws->traffic()) {
    if (line.incoming) continue;
    auto auth = nlohmann::json::parse(line.text);
    EXPECT_EQ(auth.at("t"), "auth");
    EXPECT_EQ(auth.at("from"), account->publicKeysConcat());
    EXPECT_EQ(auth.at("d").size(), 1u);
    EXPECT_NE(auth.at("d").at("test~").get<std::string>().find(':'), std::string::npos);
    answered = true;
  }
  EXPECT_TRUE(answered);

  // Asked again while connected: still one connection.
  runSync(ws->initWs());
  EXPECT_EQ(ws->connectionCount(), 1);
}

TEST_F(MessagingFlow, ReconnectsAfterTheServiceClosedTheConnection) {
  // Keys the service does not know: it closes the connection after the
  // answer, and the client comes back while its keys count as confirmed.
  DevServer server;
  Settings::current().messagingHost = server.messagingUrl();

  runSync(ws->initWs());
  // Unknown keys: the service closes with 1008 and the reason text, and the client then
  // reconnects, raising the count to at least 2.
  ASSERT_TRUE(waitUntil([&] { return ws->wsCloseCode().has_value(); }));
  // The answer itself was right: the service opened it.
  EXPECT_EQ(ws->wsCloseCode(), 1008);
  EXPECT_EQ(ws->wsCloseReason(), "unknown participant");
  EXPECT_TRUE(waitUntil([&] { return ws->connectionCount() >= 2; }));
}

TEST_F(MessagingFlow, LockingTheWalletClosesWithoutReconnecting) {
  DevServer::Options options;
  options.demo = true;
  DevServer server(options);
  ASSERT_NO_FATAL_FAILURE(registerWithDemoParticipant(server, *account));
  Settings::current().messagingHost = server.messagingUrl();
  runSync(ws->initWs());
  ASSERT_TRUE(waitUntil([&] { return ws->wsState() == WsState::AUTHENTICATED; }));

  // Locking closes with kCloseGoingAway; after three reconnect delays the state is still
  // DISCONNECTED with one connection, so no reconnection was started.
  main->forgetKey();
  ASSERT_TRUE(waitUntil([&] { return ws->wsState() == WsState::DISCONNECTED; }));
  EXPECT_EQ(ws->wsCloseCode(), WsController::kCloseGoingAway);
  runSync(waitFor(ws->reconnectDelay * 3));
  EXPECT_EQ(ws->wsState(), WsState::DISCONNECTED);
  EXPECT_EQ(ws->connectionCount(), 1);
}

TEST_F(MessagingFlow, DoesNotConnectWhileTheKeysAreNotConfirmed) {
  // A peer with no greeting; zero connections proves initWs did not even try while the keys are
  // unconfirmed.
  WsTestPeer peer({});
  Settings::current().messagingHost = peer.url();
  account->pubKeysOnServerValid = false;
  runSync(ws->initWs());
  runSync(waitFor(100ms));
  EXPECT_EQ(ws->wsState(), WsState::DISCONNECTED);
  EXPECT_EQ(peer.connections(), 0);
}

TEST_F(MessagingFlow, WelcomeVariants) {
  Account service;
  ASSERT_TRUE(service.createNewKeys());
  const std::string keys = service.publicKeysConcat();
  struct Case {
    const char* name;
    std::string welcome;
    bool answered;
  };
  // The welcome type is matched in either case; an answer is sent only when "d" has a "test" field
  // holding a text.
  const Case cases[] = {
      {"lower case", R"({"t":"welcome","s":"w1","from":")" + keys + R"(","d":{"test":"abc"}})",
       true},
      {"upper case", R"({"t":"WELCOME","s":"w1","from":")" + keys + R"(","d":{"test":"abc"}})",
       true},
      {"no data", R"({"t":"welcome","s":"w1","from":")" + keys + R"("})", false},
      {"no test", R"({"t":"welcome","s":"w1","from":")" + keys + R"(","d":{"x":"abc"}})", false},
      {"test not a text", R"({"t":"welcome","s":"w1","from":")" + keys + R"(","d":{"test":5}})",
       false},
  };
  for (const Case& c : cases) {
    WsTestPeer peer({c.welcome});
    Settings::current().messagingHost = peer.url();
    runSync(ws->initWs());
    // initWs returns once connected, before the greeting is handled, so answered cases wait for
    // the peer to receive something.
    ASSERT_EQ(ws->wsState(), WsState::CONNECTED) << c.name;
    if (c.answered) {
      ASSERT_TRUE(waitUntil([&] { return !peer.received().empty(); })) << c.name;
      auto auth = stanzas(peer).at(0);
      EXPECT_EQ(auth.at("t"), "auth") << c.name;
      EXPECT_EQ(auth.at("from"), account->publicKeysConcat()) << c.name;
      // The service can open the answer with its own key.
      std::string opened = MyAesCrypt::decryptMessage(
          *service.keyPairX, auth.at("d").at("test~").get<std::string>(), *account->publicKeyX());
      EXPECT_EQ(opened, "abc") << c.name;
    } else {
      runSync(waitFor(200ms));
      EXPECT_TRUE(peer.received().empty()) << c.name;
    }
    EXPECT_EQ(ws->wsState(), WsState::CONNECTED) << c.name;
    // Not the wallet's lock: leave without a reconnection.
    main->wallet.reset();
    runSync(ws->closeWs());
    main->wallet = std::make_shared<Wallet>();
    main->wallet->account = account;
  }
}

TEST_F(MessagingFlow, AcksReachTheirCallbackAndOtherStanzasAreDropped) {
  WsTestPeer peer({});
  Settings::current().messagingHost = peer.url();
  runSync(ws->initWs());
  ASSERT_EQ(ws->wsState(), WsState::CONNECTED);

  int calls = 0;
  // Only an ack whose "s" is "m1" reaches this callback, and only once although it is sent twice;
  // the unknown ack, the other types and the malformed "{]" are ignored.
  StanzaListener::instance().add("m1", [&calls](const Stanza&) { ++calls; });
  for (const char* text :
       {R"({"t":"ack","s":"unknown"})", R"({"t":"hello","s":"x"})", "{]", R"({"t":"info","s":"i"})",
        R"({"t":"msg","s":"m"})", R"({"t":"ack","s":"m1"})", R"({"t":"ack","s":"m1"})"}) {
    peer.sendToAll(text);
  }
  // All seven texts are recorded in traffic, the malformed one included, so this waits until all
  // have been handled.
  ASSERT_TRUE(waitUntil([&] { return ws->traffic().size() >= 7; }));
  EXPECT_EQ(calls, 1);
  // Nothing was answered and the connection stays.
  EXPECT_TRUE(peer.received().empty());
  EXPECT_EQ(ws->wsState(), WsState::CONNECTED);

  // An "authenticated" stanza alone moves the state to AUTHENTICATED.
  peer.sendToAll(R"({"t":"authenticated","s":"a"})");
  EXPECT_TRUE(waitUntil([&] { return ws->wsState() == WsState::AUTHENTICATED; }));
}

TEST_F(MessagingFlow, ScriptedCloseIsReportedAndReconnected) {
  WsTestPeer peer({});
  Settings::current().messagingHost = peer.url();
  runSync(ws->initWs());
  ASSERT_EQ(ws->wsState(), WsState::CONNECTED);
  // A close with a custom code and reason is reported as is; the peer's second connection shows
  // the client reconnected.
  peer.closeAll(4000, "maintenance");
  ASSERT_TRUE(waitUntil([&] { return ws->wsCloseCode().has_value(); }));
  EXPECT_EQ(ws->wsCloseCode(), 4000);
  EXPECT_EQ(ws->wsCloseReason(), "maintenance");
  ASSERT_TRUE(waitUntil([&] { return peer.connections() == 2; }));
  EXPECT_TRUE(waitUntil([&] { return ws->wsState() == WsState::CONNECTED; }));
}

}  // namespace
}  // namespace vorlix

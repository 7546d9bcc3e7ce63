/*
 * Tests of the WebSocket messaging client: parsing and writing stanzas, matching replies to
 * callbacks, splitting server keys, deriving the endpoint from settings, and when WsController may
 * connect. The controller tests restore Settings and clear the controller registry after each
 * case, since both are process-wide. Connection tests point the host at a loopback port where
 * nothing listens, or at a SilentListener, so a connect either fails at once or hangs, and they
 * drive coroutines with runSync and spawn on the test's main loop.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "app/main_controller.h"
#include "async/run_sync.h"
#include "async/sleep.h"
#include "exchange/ws_client/stanza.h"
#include "exchange/ws_client/ws_controller.h"
#include "objects/account.h"
#include "objects/wallet.h"
#include "support/loopback_only.h"
#include "utils/controller_registry.h"
#include "utils/settings.h"

namespace vorlix {
namespace {

// Wraps sleepFor in a Task so that runSync keeps the main loop turning for a fixed time, letting
// pending callbacks and timers run.
Task<void> waitFor(std::chrono::milliseconds duration) { co_await sleepFor(duration); }

// The type matches without regard to case; fromRaw returns nothing unless the text is a JSON
// object with a known text t and a text s.
TEST(Stanza, ReadsTypesWithoutRegardToCaseAndRefusesBrokenStanzas) {
  struct Case {
    const char* text;
    std::optional<StanzaType> type;
  };
  const Case cases[] = {
      {R"({"t":"welcome","s":"1"})", StanzaType::welcome},
      {R"({"t":"WELCOME","s":"1"})", StanzaType::welcome},
      {R"({"t":"Authenticated","s":"1"})", StanzaType::authenticated},
      {R"({"t":"ack","s":"1"})", StanzaType::ack},
      {R"({"t":"info","s":"1"})", StanzaType::info},
      {R"({"t":"msg","s":"1"})", StanzaType::msg},
      {R"({"t":"auth","s":"1"})", StanzaType::auth},
      {R"({"t":"hello","s":"1"})", std::nullopt},  // unknown type
      {R"({"s":"1"})", std::nullopt},              // no type
      {R"({"t":"ack"})", std::nullopt},            // no id
      {R"({"t":"ack","s":1})", std::nullopt},      // id not a text
      {R"({"t":["ack"],"s":"1"})", std::nullopt},  // type not a text
      {R"(["ack","1"])", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto stanza = Stanza::fromRaw(c.text);
    ASSERT_EQ(stanza.has_value(), c.type.has_value()) << c.text;
    if (stanza) {
      EXPECT_EQ(stanza->type, *c.type) << c.text;
    }
  }
}

// Optional fields are kept only with their expected JSON types, from and to as text and d as an
// object; a wrong type leaves the field empty but doesn't reject the stanza.
TEST(Stanza, TakesOptionalFieldsOnlyWithTheirTypes) {
  auto full =
      Stanza::fromRaw(R"({"d":{"test":"abc"},"to":"me","from":"you","s":"42","t":"welcome"})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->stanzaId, "42");
  EXPECT_EQ(full->from, "you");
  EXPECT_EQ(full->to, "me");
  ASSERT_TRUE(full->data);
  EXPECT_EQ((*full->data)["test"], "abc");

  auto odd = Stanza::fromRaw(R"({"t":"msg","s":"7","from":5,"to":null,"d":"text"})");
  ASSERT_TRUE(odd);
  EXPECT_FALSE(odd->from);
  EXPECT_FALSE(odd->to);
  EXPECT_FALSE(odd->data);
}

// toText writes t and s first, then from, to and d when set, whatever the order of assignment;
// parsing and writing again gives the same text.
TEST(Stanza, WritesItsFieldsInFixedOrderAndOnlyWhenPresent) {
  Stanza stanza;
  stanza.type = StanzaType::auth;
  stanza.stanzaId = "id-1";
  EXPECT_EQ(stanza.toText(), R"({"t":"auth","s":"id-1"})");
  stanza.data = nlohmann::ordered_json{{"test~", "x:y"}};
  stanza.to = "server";
  stanza.from = "client";
  EXPECT_EQ(stanza.toText(),
            R"({"t":"auth","s":"id-1","from":"client","to":"server","d":{"test~":"x:y"}})");
  auto back = Stanza::fromRaw(stanza.toText());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->toText(), stanza.toText());
}

// A callback is removed once called, so a second stanza with the same id returns false and the
// listener ends empty; an unknown id returns false without calling anything.
TEST(StanzaListener, CallsARegisteredCallbackOnceAndIgnoresUnknownIds) {
  StanzaListener listener;
  int calls = 0;
  listener.add("a", [&calls](const Stanza& stanza) {
    EXPECT_EQ(stanza.stanzaId, "a");
    ++calls;
  });
  Stanza ack{StanzaType::ack, "a", {}, {}, {}};
  Stanza other{StanzaType::ack, "b", {}, {}, {}};
  EXPECT_FALSE(listener.onStanza(other));
  EXPECT_TRUE(listener.onStanza(ack));
  EXPECT_FALSE(listener.onStanza(ack));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(listener.size(), 0u);
}

// fromConcat splits the account's combined public keys back into both keys; an undecodable text
// leaves the keys empty instead of throwing.
TEST(WsServer, SplitsTheCombinedKeysEdFirst) {
  Account account;
  ASSERT_TRUE(account.createNewKeys());
  WsServer server = WsServer::fromConcat(account.publicKeysConcat());
  ASSERT_TRUE(server.publicKeyX && server.publicKeyEd);
  EXPECT_EQ(*server.publicKeyX, *account.publicKeyX());
  EXPECT_EQ(*server.publicKeyEd, *account.publicKeyEd());

  WsServer broken = WsServer::fromConcat("%%%");
  EXPECT_FALSE(broken.publicKeyX);
}

// Settings and ControllerRegistry are global, so saving and restoring them keeps one test's host
// and controllers from reaching the next.
class WsControllerTest : public ::testing::Test {
 protected:
  void SetUp() override { _saved = Settings::current(); }
  void TearDown() override {
    Settings::current() = _saved;
    ControllerRegistry::clear();
  }
  Settings _saved;
};

// The host may be bare, getting the default port, host with port, a full ws address kept as given,
// or a bracketed IPv6 address; the probe host is the host part without port or brackets unless
// messagingProbeHost is set, which then wins.
TEST_F(WsControllerTest, EndpointFromTheMessagingHostSetting) {
  struct Case {
    const char* host;
    const char* endpoint;
    const char* probe;
  };
  const Case cases[] = {
      {"messaging.example.org", "ws://messaging.example.org:1026", "messaging.example.org"},
      {"127.0.0.1:4711", "ws://127.0.0.1:4711", "127.0.0.1"},
      {"ws://127.0.0.1:4711/chat", "ws://127.0.0.1:4711/chat", "127.0.0.1"},
      {"[::1]:4711", "ws://[::1]:4711", "::1"},
  };
  for (const Case& c : cases) {
    Settings::current().messagingHost = c.host;
    Settings::current().messagingProbeHost = "";
    EXPECT_EQ(WsController::endpoint(), c.endpoint) << c.host;
    EXPECT_EQ(WsController::probeHost(), c.probe) << c.host;
  }
  Settings::current().messagingProbeHost = "probe.example.org";
  EXPECT_EQ(WsController::probeHost(), "probe.example.org");
}

// attempt holds when initWs returns with the controller still disconnected and no connection
// counted; each missing link, whether controller, wallet, account or confirmed keys, must keep
// accountExistsAndValid false and prevent the connect.
TEST_F(WsControllerTest, ConnectsOnlyWithKeysConfirmedOnTheServer) {
  // Nothing listens here: an attempt to connect would be counted and fail.
  Settings::current().messagingHost = "127.0.0.1:1";
  auto ws = std::make_shared<WsController>(&MainController::currentAccount);
  auto attempt = [&ws] {
    runSync(ws->initWs());
    return ws->wsState() == WsState::DISCONNECTED && ws->connectionCount() == 0;
  };

  EXPECT_FALSE(ws->accountExistsAndValid());  // no application controller
  EXPECT_TRUE(attempt());

  auto main = MainController::create();
  EXPECT_FALSE(ws->accountExistsAndValid());  // no wallet
  main->wallet = std::make_shared<Wallet>();
  EXPECT_FALSE(ws->accountExistsAndValid());  // no account
  main->wallet->account = std::make_shared<Account>();
  // Both an unknown and a false confirmation block the connect; only true allows it.
  for (std::optional<bool> confirmed : {std::optional<bool>(), std::optional<bool>(false)}) {
    main->wallet->account->pubKeysOnServerValid = confirmed;
    EXPECT_FALSE(ws->accountExistsAndValid());
    EXPECT_TRUE(attempt());
  }
  main->wallet->account->pubKeysOnServerValid = true;
  EXPECT_TRUE(ws->accountExistsAndValid());
}

// A 50 ms reconnect delay lets the scheduled retry fire within the 300 ms wait; removing the
// wallet first shows that the retry checks the account again and stays disconnected.
TEST_F(WsControllerTest, AFailedConnectionEndsDisconnected) {
  Settings::current().messagingHost = "127.0.0.1:1";
  auto main = MainController::create();
  main->wallet = std::make_shared<Wallet>();
  main->wallet->account = std::make_shared<Account>();
  main->wallet->account->pubKeysOnServerValid = true;
  auto ws = std::make_shared<WsController>(&MainController::currentAccount);
  ws->reconnectDelay = std::chrono::milliseconds(50);
  runSync(ws->initWs());
  EXPECT_EQ(ws->wsState(), WsState::DISCONNECTED);
  EXPECT_EQ(ws->connectionCount(), 0);
  // Locked meanwhile: the retry that the failure scheduled does nothing.
  main->wallet.reset();
  runSync(waitFor(std::chrono::milliseconds(300)));
  EXPECT_EQ(ws->wsState(), WsState::DISCONNECTED);
}

// In a test run the channel and its name lookup stay on this machine.
TEST_F(WsControllerTest, AnotherMachineIsNeitherLookedUpNorConnectedInATestRun) {
  // An hour's retry delay keeps retries out of the test; the first recorded refusal must be the
  // name lookup and the second the channel itself.
  Settings::current().messagingHost = "messaging.vorlix.net";
  Settings::current().messagingProbeHost = "";
  auto main = MainController::create();
  main->wallet = std::make_shared<Wallet>();
  main->wallet->account = std::make_shared<Account>();
  main->wallet->account->pubKeysOnServerValid = true;
  auto ws = std::make_shared<WsController>(&MainController::currentAccount);
  ws->reconnectDelay = std::chrono::hours(1);
  test::ExpectedRefusals refusals;
  EXPECT_FALSE(runSync(ws->checkWsServer()));
  runSync(ws->initWs());
  EXPECT_EQ(ws->wsState(), WsState::DISCONNECTED);
  EXPECT_EQ(ws->connectionCount(), 0);
  // The lost connection is looked up again: more lookups may follow.
  ASSERT_GE(refusals.messages().size(), 2u);
  EXPECT_NE(refusals.messages()[0].find("messaging name lookup to 'messaging.vorlix.net'"),
            std::string::npos)
      << refusals.messages()[0];
  EXPECT_NE(refusals.messages()[1].find("messaging channel to 'messaging.vorlix.net'"),
            std::string::npos)
      << refusals.messages()[1];
  // Dropping the wallet leaves any later retry without an account, as in the test above.
  main->wallet.reset();
}

// A loopback port that takes connections but never answers them, so that a
// WebSocket handshake stays in flight.
class SilentListener {
 public:
  // Binds to IPv4 loopback port 0 and listens with a backlog of 8 but never accepts, so the TCP
  // connect completes and the client's handshake then waits for an answer; getsockname reads back
  // the chosen port.
  SilentListener() {
    _socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(_socket, 8);
    socklen_t length = sizeof address;
    getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
  }
  // Closing the socket frees the port again.
  ~SilentListener() { close(_socket); }
  [[nodiscard]] int port() const { return _port; }

 private:
  int _socket = -1;
  int _port = 0;
};

// A connect started with spawn is left in CONNECTING, then the registry is cleared and a new main
// controller made, so the old one is dropped when the block ends. If anything still holds the
// WsController afterwards, closeWs must still bring it to DISCONNECTED.
TEST_F(WsControllerTest, AConnectInFlightOutlivesTheControllersThatStartedIt) {
  SilentListener silent;
  Settings::current().messagingHost = "127.0.0.1:" + std::to_string(silent.port());
  std::weak_ptr<WsController> weak;
  {
    auto main = MainController::create();
    main->initController();
    main->wallet = std::make_shared<Wallet>();
    main->wallet->account = std::make_shared<Account>();
    main->wallet->account->pubKeysOnServerValid = true;
    weak = main->wsController;
    spawn(main->wsController->initWs());
    // 100 ms lets the connect reach the silent port and start waiting for the handshake.
    runSync(waitFor(std::chrono::milliseconds(100)));
    EXPECT_EQ(main->wsController->wsState(), WsState::CONNECTING);
    // A new application controller takes over while the handshake waits.
    ControllerRegistry::clear();
    auto next = MainController::create();
    next->initController();
  }
  runSync(waitFor(std::chrono::milliseconds(100)));
  // lock succeeds only while something, such as the pending connect, still holds the controller.
  if (auto ws = weak.lock()) {
    runSync(ws->closeWs());
    EXPECT_EQ(ws->wsState(), WsState::DISCONNECTED);
  }
  // Gives the closed connection's callbacks time to run before the registry is cleared.
  runSync(waitFor(std::chrono::milliseconds(100)));
  ControllerRegistry::clear();
}

}  // namespace
}  // namespace vorlix

// The services beside the voting endpoint: directory, key manager with its
// pages and member lookup, update index, and the messaging WebSocket.

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <chrono>
#include <deque>
#include <functional>

#include "async/run_sync.h"
#include "exchange/http_controller.h"
#include "exchange/soup_exchange.h"
#include "peer.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/yaml_converter.h"

namespace vorlix::test {
namespace {

// Builds a request with only the URL set, so the method and content type stay at HttpRequest's
// defaults, and blocks in runSync until the exchange has finished.
HttpResult get(const std::string& url) {
  HttpRequest request;
  request.url = url;
  return runSync(httpExchange(request));
}

// The form string goes into the body exactly as the caller built it, so any value that needs
// escaping must already be url-encoded.
HttpResult postForm(const std::string& url, const std::string& form) {
  HttpRequest request;
  request.method = "POST";
  request.url = url;
  request.contentType = "application/x-www-form-urlencoded";
  request.body = form;
  return runSync(httpExchange(request));
}

// A status other than 200 is recorded as a non-fatal failure, but parsing still goes ahead. With
// exceptions turned off, a body that is not JSON yields a discarded value instead of throwing, and
// a missing body parses as JSON null.
nlohmann::json json(const HttpResult& result) {
  EXPECT_EQ(result.statusCode, 200) << result.error << result.body.value_or("");
  return nlohmann::json::parse(result.body.value_or("null"), nullptr, false);
}

// Returns an empty string when the URL does not parse; the GUri is released only on the path where
// parsing succeeded.
std::string host(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  std::string text = uri ? g_uri_get_host(uri) : "";
  if (uri) g_uri_unref(uri);
  return text;
}

TEST(DevServerServices, DirectoryNamesTheServerSoThatHttpsReachesIt) {
  DevServer server(serverOptions());
  // An empty body is sent, because the directory needs no request fields.
  ServerResponse response = runSync(HttpController().sendToServer(server.directoryUrl(), ""));
  ASSERT_EQ(response.statusCode, 200) << describe(response);
  const List& list = response.map().get("Server-List").asList();
  ASSERT_EQ(list.size(), 1u);
  const Map& entry = list[0].asMap();
  EXPECT_EQ("https://" + entry.get("name").asString(), server.endpoint());
  EXPECT_EQ(entry.get("key_manager").asString(), server.keyManagerUrl());
  EXPECT_FALSE(entry.get("description").asString().empty());
}

// Value("1.5") is a text, so the revision given on the command line must come back as a string and
// not as a number. Clients linux and windows are known, and any other client name answers 404.
TEST(DevServerServices, UpdateIndexPublishesTheRevisionAsText) {
  DevServer::Options options = serverOptions();
  options.extraArgs = {"--app-revision=1.5"};
  DevServer server(options);
  HttpResult linux = get(server.updateUrl() + "revision/index.yaml.php?appClient=linux");
  ASSERT_EQ(linux.statusCode, 200) << linux.error;
  Map index = YamlConverter().toMap(*linux.body);
  EXPECT_EQ(index.get("App-Revision"), Value("1.5"));
  EXPECT_EQ(index.get("App-Dir"), Value("/downloads/linux/"));
  EXPECT_TRUE(index.get("App-Filename").isString());
  EXPECT_EQ(get(server.updateUrl() + "revision/index.yaml.php?appClient=windows").statusCode, 200);
  EXPECT_EQ(get(server.updateUrl() + "revision/index.yaml.php?appClient=beos").statusCode, 404);
}

// The whole verification as the client walks it: status, login on the other
// host name, registration with confirmation, key submission, renewal.
TEST(DevServerServices, KeyManagerVerifiesAPersonAndHandsOutOneTimeCredentials) {
  DevServer server(serverOptions(true));
  Peer peer(server);
  // The first demo login supplies the username, password and memberId used throughout the walk.
  const auto& login = server.demo()["keyManagerLogins"][0];

  // The start answer carries the login page under "redirect" and the status URL under
  // "url_status". The two host checks that follow pin down that the login runs on localhost while
  // the status stays on 127.0.0.1.
  nlohmann::json start = json(get(server.keyManagerUrl()));
  const std::string loginPage = start["redirect"];
  const std::string status = start["url_status"];
  EXPECT_EQ(host(loginPage), "localhost");
  EXPECT_EQ(host(status), "127.0.0.1");
  // Before any login the status holds no profile.
  EXPECT_FALSE(json(get(status)).contains("profile"));

  HttpResult page = get(loginPage);
  ASSERT_EQ(page.statusCode, 200) << page.error;
  EXPECT_NE(page.body->find("name=\"password\""), std::string::npos);
  // Takes everything after "session=" in the status URL; 8 is the length of "session=". For
  // example, ".../status?session=abc" gives "abc", which only works while the session is the last
  // parameter.
  const std::string session = status.substr(status.find("session=") + 8);
  const std::string form =
      "session=" + session + "&username=" + login["username"].get<std::string>();
  // The login form posts to the login page's URL with its query string cut off.
  const std::string loginPost = loginPage.substr(0, loginPage.find('?'));
  EXPECT_EQ(postForm(loginPost, form + "&password=falsch").statusCode, 401);
  ASSERT_EQ(
      postForm(loginPost, form + "&password=" + login["password"].get<std::string>()).statusCode,
      200);

  // Once logged in, the profile is present but no credential is handed out until registration has
  // been confirmed.
  nlohmann::json known = json(get(status));
  ASSERT_TRUE(known.contains("profile")) << known.dump();
  EXPECT_EQ(known["participant_status"], "unregistered");
  EXPECT_FALSE(known.contains("credential"));
  const std::string participantId = known["participant_id"];

  // Registration asks for a confirmation on the key manager's own host.
  nlohmann::json redirect = json(get(known["url_register"]));
  ASSERT_TRUE(redirect.contains("redirect"));
  EXPECT_EQ(host(redirect["redirect"]), "127.0.0.1");
  const std::string confirm = redirect["redirect"];
  ASSERT_EQ(postForm(confirm.substr(0, confirm.find('?')), "session=" + session).statusCode, 200);
  nlohmann::json issued = json(get(known["url_register"]));
  ASSERT_TRUE(issued.contains("credential")) << issued.dump();
  EXPECT_EQ(issued["participant_id"], participantId);

  // Registering keys with the credential moves the participant to "complete". A second key set
  // offered with that same credential gets 403, so each credential works once.
  Account account = peer.registered(participantId, issued["credential"]);
  EXPECT_EQ(json(get(status))["participant_status"], "complete");
  Account second = Peer::account(participantId);
  EXPECT_EQ(peer.registerKeys(second, issued["credential"]).statusCode, 403);
  // Without a new confirmation there is no new credential.
  EXPECT_TRUE(json(get(known["url_renewal"])).contains("redirect"));

  // Renewal: a new credential registers new keys in place of the old ones.
  ASSERT_EQ(postForm(confirm.substr(0, confirm.find('?')), "session=" + session).statusCode, 200);
  // After a new confirmation, renewal hands out a fresh credential. Keys registered with it
  // replace the earlier ones, so the first account's key check turns invalid and the second's
  // turns valid.
  nlohmann::json renewed = json(get(known["url_renewal"]));
  ASSERT_TRUE(renewed.contains("credential"));
  ASSERT_EQ(peer.registerKeys(second, renewed["credential"]).statusCode, 200);
  EXPECT_EQ(runSync(account.checkUsersPubKeyOnServer(peer.server)).valid, false);
  EXPECT_EQ(runSync(second.checkUsersPubKeyOnServer(peer.server)).valid, true);

  // The member lookup now knows the person's participant id.
  HttpRequest lookup;
  // The lookup takes a JSON array of objects keyed "id" holding member ids and answers with an
  // array of participant ids in the same order. A body that is not JSON gets 400.
  lookup.method = "POST";
  lookup.url = server.keyManagerBase() + "key-manager/profiles2ids.php";
  lookup.contentType = "application/json; charset=utf-8";
  lookup.body = R"([{"id":")" + login["memberId"].get<std::string>() + R"("}])";
  EXPECT_EQ(json(runSync(httpExchange(lookup)))[0], participantId);
  lookup.body = "kein json";
  EXPECT_EQ(runSync(httpExchange(lookup)).statusCode, 400);

  // Logging out removes the profile from the session. A status URL whose session parameter is
  // unknown answers 404.
  nlohmann::json loggedOut = json(get(known["url_logout"]));
  EXPECT_FALSE(loggedOut.contains("profile"));
  EXPECT_EQ(get(status.substr(0, status.find('?')) + "?session=unbekannt").statusCode, 404);
}

// A WebSocket client driven on the main loop.
class WsProbe {
 public:
  // The constructor pumps the main loop until the handshake has either succeeded or failed, or
  // until ten seconds have passed. Afterwards connected() tells which. Callbacks receive `this` as
  // user data, so the probe must keep one address while the connection lives.
  explicit WsProbe(const std::string& url) {
    _session = soup_session_new();
    SoupMessage* msg = soup_message_new("GET", url.c_str());
    soup_session_websocket_connect_async(_session, msg, nullptr, nullptr, G_PRIORITY_DEFAULT,
                                         nullptr, &WsProbe::onConnected, this);
    g_object_unref(msg);
    waitFor([this] { return _ws != nullptr || _failed; });
  }
  // Handlers are disconnected before the connection is released, so no signal can reach a
  // destroyed probe through its user data.
  ~WsProbe() {
    if (_ws) {
      g_signal_handlers_disconnect_by_data(_ws, this);
      g_object_unref(_ws);
    }
    g_object_unref(_session);
  }

  // Polls the default main context without blocking and sleeps one millisecond between iterations,
  // up to a ten-second deadline. It returns the predicate's final value, so a timeout shows up as
  // false.
  bool waitFor(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(1000);
    }
    return done();
  }
  // Returns the oldest queued message parsed as JSON. It gives JSON null when the connection
  // closed or the wait timed out with nothing queued, and a discarded value for text that does not
  // parse.
  nlohmann::json next() {
    waitFor([this] { return !_messages.empty() || _closed; });
    if (_messages.empty()) return nullptr;
    auto message = nlohmann::json::parse(_messages.front(), nullptr, false);
    _messages.pop_front();
    return message;
  }
  // Requires a connection, because _ws is used as it is; the stanza is sent as compact JSON text.
  void send(const nlohmann::json& stanza) {
    soup_websocket_connection_send_text(_ws, stanza.dump().c_str());
  }
  bool connected() const { return _ws != nullptr; }
  bool waitClosed() {
    return waitFor([this] { return _closed; });
  }
  // Gives 0 when no connection was ever made; otherwise it gives the code that the connection
  // reports.
  int closeCode() const { return _ws ? soup_websocket_connection_get_close_code(_ws) : 0; }

 private:
  // On failure only _failed is set, which ends the constructor's wait; handlers are attached only
  // to a connection that succeeded.
  static void onConnected(GObject* source, GAsyncResult* result, gpointer self) {
    auto* probe = static_cast<WsProbe*>(self);
    probe->_ws = soup_session_websocket_connect_finish(SOUP_SESSION(source), result, nullptr);
    probe->_failed = probe->_ws == nullptr;
    if (!probe->_ws) return;
    g_signal_connect(probe->_ws, "message", G_CALLBACK(&WsProbe::onMessage), probe);
    g_signal_connect(probe->_ws, "closed", G_CALLBACK(&WsProbe::onClosed), probe);
  }
  // The payload is copied together with its size, so nothing depends on a terminating NUL; the
  // message type argument is ignored.
  static void onMessage(SoupWebsocketConnection*, gint, GBytes* bytes, gpointer self) {
    gsize size = 0;
    auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    static_cast<WsProbe*>(self)->_messages.emplace_back(data, size);
  }
  static void onClosed(SoupWebsocketConnection*, gpointer self) {
    static_cast<WsProbe*>(self)->_closed = true;
  }

  SoupSession* _session = nullptr;
  SoupWebsocketConnection* _ws = nullptr;
  bool _failed = false;
  bool _closed = false;
  // Filled by onMessage and drained from the front by next(), so messages come out in arrival
  // order.
  std::deque<std::string> _messages;
};

// Each case opens its own connection, reads the welcome (the server's key under "from" and a
// challenge under d.test), and answers with the challenge encrypted to the server's key under
// "test~". Accepted cases must then get an echo of a message's "s" value; refused ones must see
// the connection closed with 1008, the WebSocket policy-violation code.
TEST(DevServerServices, MessagingAuthenticatesRegisteredAccountsOnly) {
  DevServer server(serverOptions(true));
  Peer peer(server);
  Account registered = peer.registered(server.demo()["participants"][0]["participantId"],
                                       server.demo()["participants"][0]["verificationCode"]);
  struct Case {
    const char* what;
    Account account;
    bool answerRight;
    const char* type;
    bool authenticated;
  };
  // "AUTH" checks that the type is matched regardless of letter case; Peer::account() with no
  // argument gives keys that were never registered.
  Case cases[] = {
      {"registered", registered, true, "auth", true},
      {"type in other letters", registered, true, "AUTH", true},
      {"wrong answer", registered, false, "auth", false},
      {"unregistered keys", Peer::account(), true, "auth", false},
  };
  for (auto& c : cases) {
    WsProbe ws(server.messagingUrl());
    ASSERT_TRUE(ws.connected()) << c.what;
    nlohmann::json welcome = ws.next();
    ASSERT_EQ(welcome["t"], "welcome") << welcome.dump();
    EXPECT_EQ(welcome["from"], server.info()["publicKey"]);
    PublicKeys serverKeys = MyEcCrypt::publicKeysFromConcatText(welcome["from"].get<std::string>());
    std::string test = welcome["d"]["test"];
    // Appending "?" makes the decrypted answer differ from the challenge while the encryption
    // itself stays valid.
    if (!c.answerRight) test += "?";
    auto answer = c.account.encryptWsServerMessage(test, *serverKeys.x);
    ASSERT_TRUE(answer.has_value());
    ws.send({{"t", c.type},
             {"s", "a1"},
             {"from", c.account.publicKeysConcat()},
             {"d", {{"test~", *answer}}}});
    if (c.authenticated) {
      nlohmann::json reply = ws.next();
      EXPECT_EQ(reply["t"], "authenticated") << c.what << reply.dump();
      ws.send({{"t", "msg"}, {"s", "m1"}, {"d", {{"text", "hallo"}}}});
      EXPECT_EQ(ws.next()["s"], "m1");
    } else {
      EXPECT_TRUE(ws.waitClosed()) << c.what;
      EXPECT_EQ(ws.closeCode(), 1008) << c.what;
    }
  }
}

}  // namespace
}  // namespace vorlix::test

/*
 * Runs the messaging WebSocket service on a plain SoupServer of its own, with one handler at "/".
 * Each new connection is wrapped in a Connection record owned by _connections. It gets a welcome
 * stanza with a random challenge, and its message and closed signals are wired to static callbacks
 * that receive the record as user data. Text frames go to handleText, which parses JSON stanzas,
 * checks an "auth" answer by decrypting it with the server identity and looking the key up as a
 * participant, and acknowledges "msg" stanzas only after that. onClosed and the destructor both
 * disconnect the handlers and drop the reference taken at connect.
 */
#include "messaging.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "utils/crypt/base64.h"
#include "utils/crypt/crypto_error.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/log.h"

namespace vorlix::devserver {

namespace {

constexpr const char* kTag = "Messaging";
// Close status sent when authentication fails or the key belongs to no participant.
constexpr gushort kPolicyViolation = 1008;

// Random UUID text used as the "s" id of each stanza the server sends.
std::string newStanzaId() {
  gchar* id = g_uuid_string_random();
  std::string text(id);
  g_free(id);
  return text;
}

// Casts to unsigned char before tolower, since a negative char is not a valid argument; used so
// stanza types match without regard to case.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// Per-connection state: owner lets the static callbacks reach the service, ws is referenced while
// the record lives, test is the challenge sent in the welcome, and authenticated gates msg
// stanzas.
struct MessagingService::Connection {
  MessagingService* owner;
  SoupWebsocketConnection* ws;
  std::string test;
  bool authenticated = false;
};

MessagingService::MessagingService(ServerContext& ctx) : _ctx(ctx) {}

// Signal handlers are disconnected before each reference is dropped, so no callback reaches a
// record that is destroyed along with the vector.
MessagingService::~MessagingService() {
  for (auto& connection : _connections) {
    g_signal_handlers_disconnect_by_data(connection->ws, connection.get());
    g_object_unref(connection->ws);
  }
  if (_server) {
    soup_server_disconnect(_server);
    g_object_unref(_server);
  }
}

bool MessagingService::listen(int port, std::string& error) {
  // No TLS certificate is given to this server, so it speaks plain ws.
  _server = soup_server_new("server-header", "vorlix-devserver", nullptr);
  soup_server_add_websocket_handler(_server, "/", nullptr, nullptr, &MessagingService::onConnect,
                                    this, nullptr);
  GError* gerror = nullptr;
  if (!soup_server_listen_local(_server, static_cast<guint>(port), SOUP_SERVER_LISTEN_IPV4_ONLY,
                                &gerror)) {
    error = gerror ? gerror->message : "cannot listen";
    g_clear_error(&gerror);
    return false;
  }
  GSList* uris = soup_server_get_uris(_server);
  // The bound port differs from the requested one when port is 0; the requested value is kept if
  // the server reports no URI.
  _port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : port;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return true;
}

void MessagingService::onConnect(SoupServer*, SoupServerMessage*, const char*,
                                 SoupWebsocketConnection* ws, gpointer self) {
  auto* service = static_cast<MessagingService*>(self);
  // The challenge is 18 random bytes in base64, which is 24 characters with no padding because 18
  // is a multiple of 3.
  auto connection =
      std::make_unique<Connection>(Connection{service, ws, base64Encode(randomBytes(18)), false});
  // The reference taken here is released in onClosed or in the destructor.
  g_object_ref(ws);
  g_signal_connect(ws, "message", G_CALLBACK(&MessagingService::onMessage), connection.get());
  g_signal_connect(ws, "closed", G_CALLBACK(&MessagingService::onClosed), connection.get());
  nlohmann::ordered_json welcome{{"t", "welcome"},
                                 {"s", newStanzaId()},
                                 {"from", service->_ctx.identity.publicKeyConcat()},
                                 {"d", {{"test", connection->test}}}};
  soup_websocket_connection_send_text(ws, welcome.dump().c_str());
  // The vector owns the record; its address, passed as signal user data, stays fixed because the
  // unique_ptr holds it even when the vector reallocates.
  service->_connections.push_back(std::move(connection));
  Log::i(kTag, "connection opened");
}

void MessagingService::onMessage(SoupWebsocketConnection*, gint type, GBytes* message,
                                 gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  // Binary frames are ignored.
  if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
  gsize size = 0;
  const char* text = static_cast<const char*>(g_bytes_get_data(message, &size));
  // Built with an explicit size because GBytes data need not end with a zero byte; a null data
  // pointer becomes an empty text.
  connection->owner->handleText(*connection, std::string(text ? text : "", size));
}

void MessagingService::onClosed(SoupWebsocketConnection* ws, gpointer data) {
  auto* connection = static_cast<Connection*>(data);
  auto* service = connection->owner;
  Log::i(kTag, "connection closed");
  // Handlers are disconnected before the record is erased; after the erase, connection no longer
  // points at a live record.
  g_signal_handlers_disconnect_by_data(ws, connection);
  auto& list = service->_connections;
  auto it = std::find_if(list.begin(), list.end(),
                         [connection](const auto& c) { return c.get() == connection; });
  if (it != list.end()) list.erase(it);
  // Drops the reference taken in onConnect.
  g_object_unref(ws);
}

void MessagingService::handleText(Connection& connection, const std::string& text) {
  // Parsing without exceptions marks bad JSON as discarded; a stanza needs text values for both t
  // and s.
  auto stanza = nlohmann::json::parse(text, nullptr, false);
  if (stanza.is_discarded() || !stanza.is_object() || !stanza.contains("t") ||
      !stanza["t"].is_string() || !stanza.contains("s") || !stanza["s"].is_string()) {
    Log::w(kTag, "unreadable stanza ignored");
    return;
  }
  // Matching ignores case, so AUTH and auth are treated the same.
  const std::string type = lower(stanza["t"].get<std::string>());
  if (type == "auth") {
    std::string from = stanza.value("from", "");
    std::string answer;
    if (stanza.contains("d") && stanza["d"].is_object() && stanza["d"].contains("test~") &&
        stanza["d"]["test~"].is_string()) {
      answer = stanza["d"]["test~"].get<std::string>();
    }
    // from is the client's public keys as concatenated text; the check uses only its x key, which
    // must be 32 bytes long.
    PublicKeys keys = MyEcCrypt::publicKeysFromConcatText(from);
    std::optional<ParticipantRow> participant;
    bool passed = false;
    if (keys.x && keys.x->bytes.size() == 32 && !answer.empty()) {
      try {
        // Passes when the answer, decrypted with the server identity and the client's x key,
        // equals the challenge this connection was sent.
        passed = _ctx.identity.decryptFrom(answer, *keys.x) == connection.test;
      } catch (const std::exception&) {
        passed = false;
      }
      // The lookup runs whenever key and answer are well formed, even if decryption failed; the
      // close reason below tells the two failures apart.
      participant = _ctx.db.participantByKey(from);
    }
    if (!passed || !participant) {
      Log::w(kTag, passed ? "auth from an unregistered key" : "auth failed");
      soup_websocket_connection_close(connection.ws, kPolicyViolation,
                                      passed ? "unknown participant" : "authentication failed");
      return;
    }
    connection.authenticated = true;
    nlohmann::ordered_json reply{{"t", "authenticated"},
                                 {"s", newStanzaId()},
                                 {"to", from},
                                 {"d", {{"participant_id", participant->id}}}};
    soup_websocket_connection_send_text(connection.ws, reply.dump().c_str());
    Log::i(kTag, "authenticated " + participant->id);
  } else if (type == "msg" && connection.authenticated) {
    nlohmann::ordered_json ack{{"t", "ack"}, {"s", stanza["s"]}};
    soup_websocket_connection_send_text(connection.ws, ack.dump().c_str());
  }
}

}  // namespace vorlix::devserver

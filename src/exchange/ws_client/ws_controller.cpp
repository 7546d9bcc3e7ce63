/*
 * Drives one WebSocket channel to the messaging service through libsoup on the GLib main loop.
 * initWs opens the connection as a coroutine that ConnectAwaiter resumes from libsoup's callback,
 * then hooks the message, error and closed signals to static trampolines that forward to _onData,
 * _onError and _onDone. _onData decodes stanzas: a welcome is answered with an encrypted auth
 * stanza, authenticated advances the state, and acks go to the shared StanzaListener. The _attempt
 * counter lets closeWs and newer attempts mark an attempt still in flight as stale. Errors and
 * ends lead to _handleLostConnection, which probes the name and reruns initWs after
 * reconnectDelay.
 */
#include "exchange/ws_client/ws_controller.h"

#include <libsoup/soup.h>

#include "async/completion.h"
#include "async/timer.h"
#include "objects/account.h"
#include "utils/log.h"
#include "utils/loopback_guard.h"
#include "utils/settings.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "WsController";

// Filled by the connect callback: either a connection or an error text, and cancelled separates a
// cancelled connect from a real failure.
struct ConnectOutcome {
  SoupWebsocketConnection* connection = nullptr;  // owned by the receiver
  std::string error;
  bool cancelled = false;
};

// Opens the connection and resumes the waiting task from the callback itself,
// so that its handlers are connected before the main loop reads the first
// message from the new connection.
struct ConnectAwaiter {
  SoupSession* session;
  SoupMessage* message;
  GCancellable* cancellable;
  ConnectOutcome outcome{};
  // The suspended task, resumed by finished.
  std::coroutine_handle<> waiting{};

  bool await_ready() const noexcept { return false; }
  // The awaiter itself is the callback data, so finished fills this object's outcome on the main
  // loop before resuming the task.
  void await_suspend(std::coroutine_handle<> handle) {
    waiting = handle;
    soup_session_websocket_connect_async(session, message, nullptr, nullptr, G_PRIORITY_DEFAULT,
                                         cancellable, &ConnectAwaiter::finished, this);
  }
  ConnectOutcome await_resume() { return std::move(outcome); }

  // Takes the finished connect's result, fills outcome and resumes the waiting task from inside
  // this callback.
  static void finished(GObject* source, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<ConnectAwaiter*>(data);
    GError* error = nullptr;
    self->outcome.connection =
        soup_session_websocket_connect_finish(SOUP_SESSION(source), result, &error);
    if (!self->outcome.connection) {
      // A cancelled connect is marked so that initWs ends quietly instead of reporting an error.
      self->outcome.cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
      self->outcome.error = error ? error->message : "no connection";
    }
    g_clear_error(&error);
    self->waiting.resume();
  }
};

struct LookupOutcome {
  bool found = false;
  std::string error;
};

// Owns the heap Completion handed to the lookup and deletes it on return. found is true when at
// least one returned address prints as a non-empty text.
void onResolved(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Completion<LookupOutcome>> done(static_cast<Completion<LookupOutcome>*>(data));
  GError* error = nullptr;
  GList* addresses = g_resolver_lookup_by_name_finish(G_RESOLVER(source), result, &error);
  LookupOutcome outcome;
  for (GList* item = addresses; item; item = item->next) {
    gchar* text = g_inet_address_to_string(G_INET_ADDRESS(item->data));
    if (text && *text) outcome.found = true;
    g_free(text);
  }
  if (error) outcome.error = error->message;
  g_clear_error(&error);
  g_resolver_free_addresses(addresses);
  done->complete(std::move(outcome));
}

// Runs as an idle source and drops one reference; G_SOURCE_REMOVE makes it run only once.
gboolean unrefLater(gpointer object) {
  g_object_unref(object);
  return G_SOURCE_REMOVE;
}

// A random UUID text, copied out of the GLib string that is then freed.
std::string newStanzaId() {
  gchar* id = g_uuid_string_random();
  std::string text(id);
  g_free(id);
  return text;
}

// For the log only: 1001 gives "1001" and no code gives "null".
std::string optionalText(const std::optional<int>& code) {
  return code ? std::to_string(*code) : std::string("null");
}

}  // namespace

std::string wsStateText(WsState state) {
  switch (state) {
    case WsState::DISCONNECTED:
      return "WsState.DISCONNECTED";
    case WsState::CONNECTING:
      return "WsState.CONNECTING";
    case WsState::CONNECTED:
      return "WsState.CONNECTED";
    case WsState::AUTHENTICATED:
      return "WsState.AUTHENTICATED";
    case WsState::DISCONNECTING:
      return "WsState.DISCONNECTING";
  }
  // Every enumerator returns above; this is reached only with a value outside the enum.
  return "";
}

WsController::WsController(AccountSource accountSource)
    : _accountSource(std::move(accountSource)) {}

// Cancels a connect still in flight, detaches the handlers that carry this as data, closes an open
// channel with 1001, then releases the references.
WsController::~WsController() {
  if (_connecting) {
    g_cancellable_cancel(_connecting);
    g_object_unref(_connecting);
  }
  if (_channel) {
    g_signal_handlers_disconnect_by_data(_channel, this);
    if (soup_websocket_connection_get_state(_channel) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_close(_channel, kCloseGoingAway, nullptr);
    g_object_unref(_channel);
  }
  if (_session) g_object_unref(_session);
}

std::string WsController::endpoint() {
  const std::string& host = Settings::current().messagingHost;
  if (host.find("://") != std::string::npos) return host;
  const std::string url = "ws://" + host;
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  const bool hasPort = uri && g_uri_get_port(uri) > 0;
  if (uri) g_uri_unref(uri);
  return hasPort ? url : url + ":" + std::to_string(kDefaultPort);
}

// An endpoint that does not parse or has no host gives an empty text, which checkWsServer treats
// as no host.
std::string WsController::probeHost() {
  const std::string& probe = Settings::current().messagingProbeHost;
  if (!probe.empty()) return probe;
  GUri* uri = g_uri_parse(endpoint().c_str(), G_URI_FLAGS_NONE, nullptr);
  std::string host = uri && g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  if (uri) g_uri_unref(uri);
  return host;
}

// Without an account source there is no account, so no connection is tried.
std::shared_ptr<Account> WsController::_account() const {
  return _accountSource ? _accountSource() : nullptr;
}

// A validity that is not yet known counts as invalid.
bool WsController::accountExistsAndValid() const {
  auto account = _account();
  return account && account->pubKeysOnServerValid.value_or(false);
}

Task<void> WsController::initWs() {
  Log::d(kTag, "initWs; wsState: " + wsStateText(_wsState));
  // Only from DISCONNECTED: a call while connecting, connected or closing does nothing.
  if (_wsState != WsState::DISCONNECTED || !accountExistsAndValid()) co_return;

  // Keeps the controller alive across the suspension.
  auto self = shared_from_this();
  Log::d(kTag, "initWs => connect...");
  _wsState = WsState::CONNECTING;
  _changed();
  // This attempt's number. closeWs and later attempts increase _attempt, which makes this one
  // stale.
  const unsigned attempt = ++_attempt;
  if (!_session) _session = soup_session_new();
  // Each attempt gets a fresh cancellable, which closeWs cancels.
  if (_connecting) g_object_unref(_connecting);
  _connecting = g_cancellable_new();

  ConnectOutcome outcome;
  const std::string url = endpoint();
  if (!loopback::allowsUrl(url, "messaging channel")) {
    outcome.error = "refused: the messaging host is not on this machine";
  } else if (SoupMessage* message = soup_message_new("GET", url.c_str())) {
    // A named awaiter: it must stay in the task's frame until the callback.
    ConnectAwaiter connect{_session, message, _connecting};
    outcome = co_await connect;
    g_object_unref(message);
  } else {
    outcome.error = "not a WebSocket address: " + url;
  }

  // A stale attempt adopts nothing: its connection is closed and released right here.
  if (attempt != _attempt) {
    // closeWs (or a newer attempt) took over meanwhile.
    if (outcome.connection) {
      soup_websocket_connection_close(outcome.connection, kCloseGoingAway, nullptr);
      g_object_unref(outcome.connection);
    }
    co_return;
  }
  // With the outcome in hand there is nothing left to cancel.
  g_clear_object(&_connecting);
  if (!outcome.connection) {
    _wsState = WsState::DISCONNECTED;
    _changed();
    // A cancelled connect is not an error and starts no reconnection.
    if (outcome.cancelled) co_return;
    // _onError leads to _handleLostConnection, which may retry after reconnectDelay.
    _onError(outcome.error);
    co_return;
  }

  _channel = outcome.connection;
  // Close details of the previous connection are cleared while this one is open.
  _closeCode.reset();
  _closeReason.reset();
  ++_connectionCount;
  _wsState = WsState::CONNECTED;
  Log::d(kTag, "initWs => connected");
  // The handlers get this as data; _dropChannel and the destructor disconnect them by the same
  // pointer.
  g_signal_connect(_channel, "message", G_CALLBACK(&WsController::onMessage), this);
  g_signal_connect(_channel, "error", G_CALLBACK(&WsController::onError), this);
  g_signal_connect(_channel, "closed", G_CALLBACK(&WsController::onClosed), this);
  _changed();
}

Task<void> WsController::closeWs() {
  auto self = shared_from_this();
  Log::d(kTag, "closeWs => disconnecting...");
  _wsState = WsState::DISCONNECTING;
  _changed();
  // Makes any initWs still waiting on its connect stale.
  ++_attempt;
  if (_connecting) {
    g_cancellable_cancel(_connecting);
    g_clear_object(&_connecting);
  }
  if (_channel && soup_websocket_connection_get_state(_channel) != SOUP_WEBSOCKET_STATE_CLOSED) {
    // Completed either by _onDone through _onClosedWaiter when the closed signal arrives or by the
    // timer after closeTimeout, whichever comes first.
    Completion<bool> closed;
    _onClosedWaiter = std::make_shared<std::function<void()>>([closed] { closed.complete(true); });
    // Ends with this step, whichever way the wait ends.
    Timer closeLimit;
    closeLimit.start(closeTimeout, [closed] { closed.complete(true); });
    // Only an open channel is sent a close frame; one that is already closing is simply waited
    // for.
    if (soup_websocket_connection_get_state(_channel) == SOUP_WEBSOCKET_STATE_OPEN)
      soup_websocket_connection_close(_channel, kCloseGoingAway, nullptr);
    co_await closed;
    _onClosedWaiter.reset();
    // The service never confirmed: let the connection go without it.
    if (_channel) _dropChannel();
  }
  _wsState = WsState::DISCONNECTED;
  Log::d(kTag, "closeWs => disconnected");
  _changed();
}

bool WsController::send(const Stanza& stanza) { return _sendText(stanza.toText()); }

// Traffic is recorded only for texts handed to an open connection.
bool WsController::_sendText(const std::string& text) {
  if (!_channel || soup_websocket_connection_get_state(_channel) != SOUP_WEBSOCKET_STATE_OPEN)
    return false;
  soup_websocket_connection_send_text(_channel, text.c_str());
  _record(false, text);
  return true;
}

void WsController::sendWelcomeResponse(const Stanza& welcome) {
  // The service's identity is kept even when the welcome has no test text.
  _wsServer = WsServer::fromConcat(welcome.from.value_or(""));
  if (!welcome.data || !welcome.data->contains("test") || !(*welcome.data)["test"].is_string()) {
    Log::e(kTag, "sendWelcomeResponse: the welcome holds no test text");
    return;
  }
  auto account = _account();
  if (!account) {
    Log::e(kTag, "sendWelcomeResponse: no wallet account");
    return;
  }
  const std::string test = (*welcome.data)["test"].get<std::string>();
  std::optional<std::string> encrypted;
  // Without the service's X key the auth still goes out, with an empty "test~" value.
  if (_wsServer.publicKeyX)
    encrypted = account->encryptWsServerMessage(test, *_wsServer.publicKeyX);

  Stanza auth;
  auth.type = StanzaType::auth;
  auth.stanzaId = newStanzaId();
  auth.from = account->publicKeysConcat();
  auth.data = nlohmann::ordered_json{{"test~", encrypted.value_or("")}};
  const std::string text = auth.toText();
  Log::d(kTag, "sendWelcomeResponse: " + text);
  _sendText(text);
}

Task<bool> WsController::checkWsServer() {
  const std::string host = probeHost();
  LookupOutcome outcome;
  if (host.empty()) {
    outcome.error = "no host to look up";
  } else if (!loopback::allowsHost(host, "messaging name lookup")) {
    outcome.error = "refused: the messaging host is not on this machine";
  } else {
    // onResolved takes ownership of the heap copy and completes it; this frame awaits done.
    Completion<LookupOutcome> done;
    GResolver* resolver = g_resolver_get_default();
    g_resolver_lookup_by_name_async(resolver, host.c_str(), nullptr, &onResolved,
                                    new Completion<LookupOutcome>(done));
    g_object_unref(resolver);
    outcome = co_await done;
  }
  if (!outcome.error.empty()) Log::w(kTag, "checkWsServer error: " + outcome.error);
  Log::d(kTag, std::string("checkWsServer: ") + (outcome.found ? "true" : "false"));
  // A missing host, a refusal and a failed lookup all give false and are logged as warnings.
  co_return outcome.found;
}

int WsController::addListener(Listener listener) {
  // Ids start at 1 and only grow, so a removed id is never handed out again.
  const int id = _nextListener++;
  _listeners[id] = std::move(listener);
  return id;
}

void WsController::removeListener(int id) { _listeners.erase(id); }

void WsController::_onData(const std::string& text) {
  Log::d(kTag, "_onData: " + text);
  // Recorded before decoding, so texts that do not decode still show in the traffic.
  _record(true, text);
  auto stanza = Stanza::fromRaw(text);
  if (!stanza) return;
  switch (stanza->type) {
    case StanzaType::welcome:
      sendWelcomeResponse(*stanza);
      break;
    case StanzaType::authenticated:
      _wsState = WsState::AUTHENTICATED;
      _changed();
      break;
    // Only acks reach the stanza callbacks; info and msg stanzas are ignored here.
    case StanzaType::ack:
      StanzaListener::instance().onStanza(*stanza);
      break;
    default:
      break;
  }
}

// Both a failed connect and the channel's error signal end here.
void WsController::_onError(const std::string& error) {
  Log::e(kTag, "_onError: " + error);
  spawn(_handleLostConnection());
}

void WsController::_onDone() {
  Log::d(kTag, "_onDone: disconnected");
  if (_channel) {
    // Code and reason are read before the channel is dropped.
    const int code = soup_websocket_connection_get_close_code(_channel);
    const char* reason = soup_websocket_connection_get_close_data(_channel);
    _closeCode = code;
    _closeReason = reason ? reason : "";
    _dropChannel();
  }
  _wsState = WsState::DISCONNECTED;
  _changed();
  // Wakes a closeWs that is waiting for the close.
  if (_onClosedWaiter && *_onClosedWaiter) (*_onClosedWaiter)();
  spawn(_handleLostConnection());
}

Task<void> WsController::_handleLostConnection() {
  std::weak_ptr<WsController> weak = weak_from_this();
  Log::i(kTag, "_handleLostConnection: wsCloseCode: " + optionalText(_closeCode) +
                   ", wsCloseReason: " + _closeReason.value_or("null"));
  // _reconnectPending allows at most one pending reconnection when the error and closed signals
  // both arrive.
  if (_reconnectPending || !accountExistsAndValid()) co_return;
  _reconnectPending = true;
  const bool reachable = co_await checkWsServer();
  // Nothing of this controller is read before it is known to be alive.
  auto self = weak.lock();
  if (!self) co_return;
  if (!reachable) {
    // An unreachable service schedules no reconnection.
    _reconnectPending = false;
    co_return;
  }
  // The timer is a member: a controller that goes takes its reconnection
  // with it.
  _reconnectTimer.start(reconnectDelay, [this] {
    // Cleared before initWs so that its failure can schedule another round.
    _reconnectPending = false;
    spawn(initWs());
  });
}

void WsController::_dropChannel() {
  // Handlers go first so that the released channel cannot call into this controller.
  g_signal_handlers_disconnect_by_data(_channel, this);
  // Not inside the connection's own signal: let it go from the main loop.
  g_idle_add(&unrefLater, _channel);
  _channel = nullptr;
}

void WsController::_record(bool incoming, const std::string& text) {
  // Keeps only the last kTrafficLines (20) entries: the 21st push drops the oldest.
  _traffic.push_back({incoming, text});
  while (_traffic.size() > kTrafficLines) _traffic.pop_front();
  _changed();
}

void WsController::_changed() {
  // A listener may remove itself while it runs.
  auto listeners = _listeners;
  for (auto& [id, listener] : listeners) {
    if (listener) listener();
  }
}

void WsController::onMessage(SoupWebsocketConnection*, int type, GBytes* message, void* self) {
  // Binary frames are ignored; the explicit size is used because the message bytes need not end in
  // a zero.
  if (type != SOUP_WEBSOCKET_DATA_TEXT || !message) return;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(message, &size));
  static_cast<WsController*>(self)->_onData(std::string(data ? data : "", size));
}

// Forwards the channel's error text, or "unknown error" without one.
void WsController::onError(SoupWebsocketConnection*, GError* error, void* self) {
  static_cast<WsController*>(self)->_onError(error ? error->message : "unknown error");
}

void WsController::onClosed(SoupWebsocketConnection*, void* self) {
  static_cast<WsController*>(self)->_onDone();
}

}  // namespace vorlix

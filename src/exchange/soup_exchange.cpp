/*
 * Runs one HTTP exchange on libsoup as a coroutine: the URL is parsed and checked, a message and a
 * session are built, and sending, each chunked read and closing are awaited through GioAwaiter,
 * which resumes the task from the GIO callback. ExchangeState is shared with two message signal
 * handlers and a GLib timeout; the deadline starts before sending, restarts once when the
 * connection completes, and on expiry cancels the GCancellable so the pending call fails and is
 * reported as a timeout. The body is collected up to maxResponseBytes and decoded by its
 * Content-Type charset; each failure is recorded through failWith.
 */
#include "exchange/soup_exchange.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>

#include "utils/log.h"
#include "utils/loopback_guard.h"
#include "utils/settings.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "HttpExchange";
constexpr gsize kReadChunk = 64 * 1024;

// Null is tolerated so an ObjectPtr may hold a failed result, such as a null stream from
// soup_session_send_finish.
struct ObjectUnref {
  void operator()(gpointer object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// Awaits one GIO asynchronous call: start(callback, data) begins it, and the
// awaiting task resumes with the GAsyncResult (a new reference). GIO always
// calls back exactly once, also after cancellation, and the awaiter lives in
// the suspended coroutine's frame until then.
struct GioAwaiter {
  using Start = std::function<void(GAsyncReadyCallback, gpointer)>;
  explicit GioAwaiter(Start begin) : start(std::move(begin)) {}

  Start start;
  GAsyncResult* result = nullptr;
  std::coroutine_handle<> handle;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    // The handle must be stored before the call starts, because the GIO callback resumes the task
    // through it.
    handle = awaiting;
    start(&GioAwaiter::ready, this);
  }
  // Ownership of the reference taken in ready passes to the caller, whose ObjectPtr drops it after
  // the matching finish call.
  ObjectPtr<GAsyncResult> await_resume() noexcept { return ObjectPtr<GAsyncResult>(result); }

  static void ready(GObject*, GAsyncResult* result, gpointer self) {
    auto* awaiter = static_cast<GioAwaiter*>(self);
    // A reference of its own keeps the result valid after the callback returns.
    awaiter->result = G_ASYNC_RESULT(g_object_ref(result));
    awaiter->handle.resume();
  }
};

// Trust databases of extra CA files, loaded once per path.
GTlsDatabase* caDatabase(const std::string& path) {
  // Only successful loads are cached and kept for the program's lifetime; a path that fails is
  // loaded and logged again on every certificate check.
  static std::map<std::string, GTlsDatabase*> cache;
  if (auto found = cache.find(path); found != cache.end()) return found->second;
  GError* error = nullptr;
  GTlsDatabase* database = g_tls_file_database_new(path.c_str(), &error);
  if (!database) {
    Log::e(kTag, "cannot load the CA file " + path + ": " + (error ? error->message : "?"));
    g_clear_error(&error);
    return nullptr;
  }
  cache.emplace(path, database);
  return database;
}

std::string absolutePath(const std::string& path) {
  // An empty path stays empty, meaning no extra CA file; a relative one is resolved against the
  // current directory.
  if (path.empty() || g_path_is_absolute(path.c_str())) return path;
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  std::string result = absolute;
  g_free(absolute);
  return result;
}

std::string secondsText(std::chrono::milliseconds limit) {
  auto ms = limit.count();
  // 15000 ms gives "15 s", 1500 ms gives "1500 ms".
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

// What the signal handlers and the deadline share with the exchange. It lives
// in the coroutine frame; handlers and the timer are removed before it goes.
struct ExchangeState {
  GCancellable* cancellable = nullptr;
  std::chrono::milliseconds timeout{};
  guint timerId = 0;
  bool timedOut = false;
  bool connected = false;
  std::string host;
  int port = 0;
  std::string caFile;

  // Removing the timer here keeps onDeadline from reaching freed state on any early return.
  ~ExchangeState() { disarm(); }

  // (Re)starts the deadline; when it passes, the exchange is cancelled.
  void arm() {
    // Disarming first means a restart never leaves two timers running.
    disarm();
    timerId = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(timeout.count()),
                                 &ExchangeState::onDeadline, this, nullptr);
  }
  void disarm() {
    if (timerId) g_source_remove(timerId);
    timerId = 0;
  }

  static gboolean onDeadline(gpointer self) {
    auto* state = static_cast<ExchangeState*>(self);
    // Cleared because returning G_SOURCE_REMOVE already destroys the source, so a later disarm
    // must not remove the id again.
    state->timerId = 0;
    state->timedOut = true;
    g_cancellable_cancel(state->cancellable);
    return G_SOURCE_REMOVE;
  }

  // Connected (TLS handshake included): the response gets its own limit.
  static void onNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream*, gpointer self) {
    auto* state = static_cast<ExchangeState*>(self);
    // Only the first completed connection restarts the deadline, and never after it has already
    // fired.
    if (event != G_SOCKET_CLIENT_COMPLETE || state->connected || state->timedOut) return;
    state->connected = true;
    state->arm();
  }

  // Called only for certificates the system trust store rejected: accepted
  // when the configured CA file vouches for them and for this host.
  static gboolean onAcceptCertificate(SoupMessage*, GTlsCertificate* certificate,
                                      GTlsCertificateFlags, gpointer self) {
    auto* state = static_cast<ExchangeState*>(self);
    // With no CA file, or one that cannot be loaded, the rejection stands.
    if (state->caFile.empty()) return FALSE;
    GTlsDatabase* database = caDatabase(state->caFile);
    if (!database) return FALSE;
    ObjectPtr<GSocketConnectable> identity(
        g_network_address_new(state->host.c_str(), static_cast<guint16>(state->port)));
    GError* error = nullptr;
    GTlsCertificateFlags flags = g_tls_database_verify_chain(
        database, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity.get(), nullptr,
        G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
    bool accepted = !error && flags == 0;
    if (!accepted) {
      Log::w(kTag, "certificate of " + state->host + " refused: not valid for the configured CA (" +
                       (error ? std::string(error->message) : "flags " + std::to_string(flags)) +
                       ")");
    }
    g_clear_error(&error);
    return accepted ? TRUE : FALSE;
  }
};

// Transport and timeout failures clear the status and put the error text into reason; tooLarge and
// decoding keep the status and reason phrase that arrived; every failure drops the body.
void failWith(HttpResult& result, HttpResult::Failure failure, std::string error) {
  result.failure = failure;
  result.error = std::move(error);
  if (failure == HttpResult::Failure::transport || failure == HttpResult::Failure::timeout) {
    result.statusCode.reset();
    result.reason = result.error;
  }
  result.body.reset();
}

// Returns an empty string when there is no Content-Type or it names no charset; for "text/plain;
// charset=ISO-8859-1" it returns "ISO-8859-1".
std::string charsetOf(SoupMessageHeaders* headers) {
  GHashTable* params = nullptr;
  std::string charset;
  if (soup_message_headers_get_content_type(headers, &params) && params) {
    if (auto* value = static_cast<const char*>(g_hash_table_lookup(params, "charset"))) {
      charset = value;
    }
  }
  if (params) g_hash_table_destroy(params);
  return charset;
}

}  // namespace

std::optional<std::string> decodeCharset(std::string_view bytes, std::string_view charset) {
  std::string name(charset);
  // Empty, "utf-8" and "utf8" in any letter case take the UTF-8 path, which never yields nothing:
  // invalid sequences are replaced rather than rejected.
  if (name.empty() || g_ascii_strcasecmp(name.c_str(), "utf-8") == 0 ||
      g_ascii_strcasecmp(name.c_str(), "utf8") == 0) {
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
      return std::string(bytes);
    }
    gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
    std::string result = valid;
    g_free(valid);
    return result;
  }
  gsize written = 0;
  GError* error = nullptr;
  // Any other charset goes through g_convert; its error is discarded, and a failure, from an
  // unknown charset or bytes that do not convert, gives nothing.
  gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                               name.c_str(), nullptr, &written, &error);
  g_clear_error(&error);
  if (!converted) return std::nullopt;
  std::string result(converted, written);
  g_free(converted);
  return result;
}

Task<HttpResult> httpExchange(HttpRequest request) {
  HttpResult result;

  GError* parseError = nullptr;
  GUri* uri =
      g_uri_parse(request.url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &parseError);
  std::string scheme = uri ? g_uri_get_scheme(uri) : "";
  // Only http and https URLs with a non-empty host go further; anything else fails as a transport
  // error before any connection.
  if (!uri || (scheme != "http" && scheme != "https") || !g_uri_get_host(uri) ||
      !*g_uri_get_host(uri)) {
    failWith(result, HttpResult::Failure::transport,
             "Ungültige Serveradresse: " + request.url +
                 (parseError ? std::string(" (") + parseError->message + ")" : ""));
    g_clear_error(&parseError);
    if (uri) g_uri_unref(uri);
    co_return result;
  }

  if (!loopback::allowsHost(g_uri_get_host(uri), "HTTP " + request.method)) {
    failWith(result, HttpResult::Failure::transport,
             std::string("Refused: ") + g_uri_get_host(uri) + " is not on this machine");
    g_uri_unref(uri);
    co_return result;
  }

  ExchangeState state;
  ObjectPtr<GCancellable> cancellable(g_cancellable_new());
  state.cancellable = cancellable.get();
  state.timeout = request.timeout;
  state.host = g_uri_get_host(uri);
  state.port = g_uri_get_port(uri) > 0 ? g_uri_get_port(uri) : (scheme == "https" ? 443 : 80);
  // A caFile in the request, even an empty one, overrides the setting.
  state.caFile = absolutePath(request.caFile ? *request.caFile : Settings::current().caFile);

  ObjectPtr<SoupMessage> message(soup_message_new_from_uri(request.method.c_str(), uri));
  g_uri_unref(uri);
  ObjectPtr<SoupSession> session(soup_session_new_with_options(
      "user-agent", "vorlix-client/" VORLIX_VERSION, "timeout", 0u, nullptr));

  SoupMessageHeaders* requestHeaders = soup_message_get_request_headers(message.get());
  for (const auto& [name, value] : request.headers) {
    soup_message_headers_append(requestHeaders, name.c_str(), value.c_str());
  }
  if (request.body) {
    GBytes* bytes = g_bytes_new(request.body->data(), request.body->size());
    soup_message_set_request_body_from_bytes(message.get(), request.contentType.c_str(), bytes);
    g_bytes_unref(bytes);
  }

  // Handlers point into this frame: they are disconnected before it ends.
  struct Disconnect {
    SoupMessage* message;
    ExchangeState* state;
    ~Disconnect() { g_signal_handlers_disconnect_by_data(message, state); }
  } disconnect{message.get(), &state};
  g_signal_connect(message.get(), "network-event", G_CALLBACK(&ExchangeState::onNetworkEvent),
                   &state);
  g_signal_connect(message.get(), "accept-certificate",
                   G_CALLBACK(&ExchangeState::onAcceptCertificate), &state);

  // The text names the phase that ran out: connecting, or the response after connecting; both show
  // the full limit, since each phase gets it anew.
  auto timeoutText = [&]() {
    return state.connected
               ? "Keine vollständige Antwort innerhalb von " + secondsText(request.timeout)
               : "Keine Verbindung innerhalb von " + secondsText(request.timeout);
  };

  // This first deadline covers connecting and the TLS handshake; onNetworkEvent restarts it for
  // the response.
  state.arm();
  auto sent = co_await GioAwaiter{[&](GAsyncReadyCallback callback, gpointer data) {
    soup_session_send_async(session.get(), message.get(), G_PRIORITY_DEFAULT, cancellable.get(),
                            callback, data);
  }};
  GError* error = nullptr;
  ObjectPtr<GInputStream> stream(soup_session_send_finish(session.get(), sent.get(), &error));
  if (!stream) {
    ErrorPtr owned(error);
    if (state.timedOut) {
      failWith(result, HttpResult::Failure::timeout, timeoutText());
    } else {
      // The transport's own description follows, as the system words it.
      failWith(result, HttpResult::Failure::transport,
               std::string("Die Anfrage ist fehlgeschlagen") +
                   (error ? std::string(": ") + error->message : "."));
    }
    co_return result;
  }

  // Status, reason and headers are recorded now; a later timeout or transport failure while
  // reading clears the status and reason again.
  result.statusCode = static_cast<int>(soup_message_get_status(message.get()));
  const char* phrase = soup_message_get_reason_phrase(message.get());
  result.reason = phrase ? phrase : "";
  SoupMessageHeaders* responseHeaders = soup_message_get_response_headers(message.get());
  soup_message_headers_foreach(
      responseHeaders,
      [](const char* name, const char* value, gpointer headers) {
        static_cast<HttpHeaders*>(headers)->emplace_back(name, value);
      },
      &result.headers);

  std::string tooLarge =
      "Die Antwort ist größer als " + std::to_string(request.maxResponseBytes) + " Bytes.";
  std::string raw;
  bool complete = false;
  // Only a declared Content-Length is checked up front: with a 32 MiB limit, a 40 MiB
  // Content-Length fails without reading; chunked bodies are bounded in the loop.
  if (soup_message_headers_get_encoding(responseHeaders) == SOUP_ENCODING_CONTENT_LENGTH &&
      static_cast<guint64>(soup_message_headers_get_content_length(responseHeaders)) >
          request.maxResponseBytes) {
    failWith(result, HttpResult::Failure::tooLarge, tooLarge);
  } else {
    while (true) {
      auto read = co_await GioAwaiter{[&](GAsyncReadyCallback callback, gpointer data) {
        g_input_stream_read_bytes_async(stream.get(), kReadChunk, G_PRIORITY_DEFAULT,
                                        cancellable.get(), callback, data);
      }};
      GBytes* chunk = g_input_stream_read_bytes_finish(stream.get(), read.get(), &error);
      if (!chunk) {
        ErrorPtr owned(error);
        if (state.timedOut) {
          failWith(result, HttpResult::Failure::timeout, timeoutText());
        } else {
          failWith(result, HttpResult::Failure::transport,
                   std::string("Die Antwort konnte nicht gelesen werden") +
                       (error ? std::string(": ") + error->message : "."));
        }
        break;
      }
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(chunk, &size));
      // An empty chunk marks the end of the body; only here does the body count as complete.
      if (size == 0) {
        g_bytes_unref(chunk);
        complete = true;
        break;
      }
      // Checked before appending, so raw never exceeds the limit: with limit 100, 90 bytes read
      // and a 20-byte chunk, the exchange fails as tooLarge.
      if (raw.size() + size > request.maxResponseBytes) {
        g_bytes_unref(chunk);
        failWith(result, HttpResult::Failure::tooLarge, tooLarge);
        break;
      }
      raw.append(data, size);
      g_bytes_unref(chunk);
    }
  }
  state.disarm();

  // An unfinished body is abandoned: cancelling first makes closing return at
  // once, and dropping the session closes its connection.
  if (!complete) g_cancellable_cancel(cancellable.get());
  // The close is awaited even after cancelling, since its callback still comes; its error is
  // ignored.
  auto closed = co_await GioAwaiter{[&](GAsyncReadyCallback callback, gpointer data) {
    g_input_stream_close_async(stream.get(), G_PRIORITY_DEFAULT, cancellable.get(), callback, data);
  }};
  g_input_stream_close_finish(stream.get(), closed.get(), nullptr);

  if (!complete) co_return result;
  std::string charset = charsetOf(responseHeaders);
  if (auto text = decodeCharset(raw, charset)) {
    result.body = std::move(*text);
  } else {
    failWith(result, HttpResult::Failure::decoding,
             "Die Antwort lässt sich im Zeichensatz " + charset + " nicht lesen.");
  }
  co_return result;
}

}  // namespace vorlix

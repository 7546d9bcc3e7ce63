/*
 * Runs a libsoup WebSocket server on a loopback port that the system picks and passes itself as
 * user data to every callback. onConnect counts and keeps a reference to each new connection,
 * hooks its message and closed signals and sends it the greeting texts; onMessage records incoming
 * text frames, and onClosed unhooks and forgets the connection. The destructor unhooks and
 * releases the connections still open before stopping the server, since the callbacks hold a raw
 * pointer to the peer; copying is deleted for the same reason.
 */
#include "ws_test_peer.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <stdexcept>

namespace vorlix::test {

WsTestPeer::WsTestPeer(std::vector<std::string> greeting) : _greeting(std::move(greeting)) {
  _server = soup_server_new(nullptr, nullptr);
  soup_server_add_websocket_handler(_server, "/", nullptr, nullptr,
                                    reinterpret_cast<SoupServerWebsocketCallback>(&onConnect), this,
                                    nullptr);
  GError* error = nullptr;
  // Port 0 lets the system choose a free port; a failure to listen throws with the GError message.
  if (!soup_server_listen_local(_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string message = error ? error->message : "cannot listen";
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
  GSList* uris = soup_server_get_uris(_server);
  // The port is read from the first URI the server listens on, or 0 if it has none.
  _port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : 0;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

WsTestPeer::~WsTestPeer() {
  for (SoupWebsocketConnection* ws : _open) {
    // Unhooking first keeps a later signal from reaching a destroyed peer.
    g_signal_handlers_disconnect_by_data(ws, this);
    g_object_unref(ws);
  }
  soup_server_disconnect(_server);
  g_object_unref(_server);
}

std::string WsTestPeer::url() const { return "ws://127.0.0.1:" + std::to_string(_port) + "/"; }

void WsTestPeer::sendToAll(const std::string& text) {
  for (SoupWebsocketConnection* ws : _open) soup_websocket_connection_send_text(ws, text.c_str());
}

void WsTestPeer::closeAll(unsigned short code, const std::string& reason) {
  // Iterates over a copy because onClosed erases from _open and may run while closing.
  for (SoupWebsocketConnection* ws : std::vector(_open))
    soup_websocket_connection_close(ws, code, reason.c_str());
}

void WsTestPeer::onConnect(SoupServer*, void*, const char*, SoupWebsocketConnection* ws,
                           void* self) {
  auto* peer = static_cast<WsTestPeer*>(self);
  // Counts every connection ever made, closed ones included, which the reconnect tests compare
  // against 2.
  ++peer->_connections;
  // The extra reference keeps the connection alive while it is in _open; it is released in
  // onClosed or the destructor.
  g_object_ref(ws);
  peer->_open.push_back(ws);
  g_signal_connect(ws, "message", G_CALLBACK(&WsTestPeer::onMessage), peer);
  g_signal_connect(ws, "closed", G_CALLBACK(&WsTestPeer::onClosed), peer);
  for (const std::string& text : peer->_greeting)
    soup_websocket_connection_send_text(ws, text.c_str());
}

void WsTestPeer::onMessage(SoupWebsocketConnection*, int type, void* message, void* self) {
  // Binary frames are not recorded.
  if (type != SOUP_WEBSOCKET_DATA_TEXT) return;
  gsize size = 0;
  const auto* data =
      static_cast<const char*>(g_bytes_get_data(static_cast<GBytes*>(message), &size));
  // The text is built from data and size, as GBytes content is not NUL-terminated.
  static_cast<WsTestPeer*>(self)->_received.emplace_back(data ? data : "", size);
}

void WsTestPeer::onClosed(SoupWebsocketConnection* ws, void* self) {
  auto* peer = static_cast<WsTestPeer*>(self);
  g_signal_handlers_disconnect_by_data(ws, peer);
  std::erase(peer->_open, ws);
  // The release is deferred to an idle callback so the connection is not freed while its own
  // closed signal is still being emitted.
  g_idle_add(
      [](gpointer object) {
        g_object_unref(object);
        return G_SOURCE_REMOVE;
      },
      ws);
}

}  // namespace vorlix::test

#pragma once
// The messaging test service: a WebSocket on its own loopback port. Each
// connection gets a "welcome" with the server's keys and a test text; the
// client answers "auth" with the text encrypted for the server. When it
// opens with the client's key and that key belongs to a registered
// participant, the service answers "authenticated"; otherwise it closes the
// connection (1008).

#include <libsoup/soup.h>

#include <memory>
#include <string>
#include <vector>

#include "request.h"

namespace vorlix::devserver {

class MessagingService {
 public:
  explicit MessagingService(ServerContext& ctx);
  ~MessagingService();
  MessagingService(const MessagingService&) = delete;
  MessagingService& operator=(const MessagingService&) = delete;

  // Listens on 127.0.0.1; port 0 picks a free one.
  bool listen(int port, std::string& error);
  [[nodiscard]] int port() const { return _port; }

 private:
  struct Connection;
  static void onConnect(SoupServer*, SoupServerMessage*, const char*, SoupWebsocketConnection* ws,
                        gpointer self);
  static void onMessage(SoupWebsocketConnection* ws, gint type, GBytes* message, gpointer data);
  static void onClosed(SoupWebsocketConnection* ws, gpointer data);
  void handleText(Connection& connection, const std::string& text);

  ServerContext& _ctx;
  SoupServer* _server = nullptr;
  int _port = 0;
  std::vector<std::unique_ptr<Connection>> _connections;
};

}  // namespace vorlix::devserver

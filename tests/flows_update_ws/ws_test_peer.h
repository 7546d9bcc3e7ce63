#pragma once
// A scripted messaging service on a free loopback port: every connection
// gets the given texts at once; what the client sends is recorded; the
// test can close the connections.

#include <string>
#include <vector>

typedef struct _SoupServer SoupServer;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;

namespace vorlix::test {

class WsTestPeer {
 public:
  explicit WsTestPeer(std::vector<std::string> greeting);
  ~WsTestPeer();
  WsTestPeer(const WsTestPeer&) = delete;
  WsTestPeer& operator=(const WsTestPeer&) = delete;

  // "ws://127.0.0.1:<port>/".
  [[nodiscard]] std::string url() const;
  [[nodiscard]] int connections() const { return _connections; }
  [[nodiscard]] const std::vector<std::string>& received() const { return _received; }
  // Sends a text on every open connection.
  void sendToAll(const std::string& text);
  // Closes every open connection with the code and reason.
  void closeAll(unsigned short code, const std::string& reason);

 private:
  static void onConnect(SoupServer*, void*, const char*, SoupWebsocketConnection* ws, void* self);
  static void onMessage(SoupWebsocketConnection* ws, int type, void* message, void* self);
  static void onClosed(SoupWebsocketConnection* ws, void* self);

  std::vector<std::string> _greeting;
  SoupServer* _server = nullptr;
  int _port = 0;
  int _connections = 0;
  std::vector<SoupWebsocketConnection*> _open;
  std::vector<std::string> _received;
};

}  // namespace vorlix::test

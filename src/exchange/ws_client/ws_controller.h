#pragma once
// The messaging test channel: a WebSocket connection to the messaging
// service, opened when a wallet is unlocked and closed when it is locked.
// After the service's "welcome" the client proves its identity by answering
// the welcome's test text encrypted with the wallet account's keys. When the
// connection ends, the channel reconnects a few seconds later as long as the
// account's keys are confirmed on the server and the service's name resolves.
// Only public keys and the encrypted test answer travel over it.

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "async/task.h"
#include "async/timer.h"
#include "utils/controller_registry.h"
#include "exchange/ws_client/stanza.h"

typedef struct _SoupSession SoupSession;
typedef struct _SoupWebsocketConnection SoupWebsocketConnection;
typedef struct _GCancellable GCancellable;
typedef struct _GBytes GBytes;
typedef struct _GError GError;

namespace vorlix {

class Account;

enum class WsState { DISCONNECTED, CONNECTING, CONNECTED, AUTHENTICATED, DISCONNECTING };

// "WsState.DISCONNECTED" and so on.
std::string wsStateText(WsState state);

class WsController : public std::enable_shared_from_this<WsController>,
                     public RegisteredController<WsController> {
 public:
  static constexpr int kDefaultPort = 1026;
  static constexpr unsigned short kCloseGoingAway = 1001;
  static constexpr size_t kTrafficLines = 20;

  // One stanza text as it went out or came in, for the test view.
  struct TrafficLine {
    bool incoming = false;
    std::string text;
  };

  // Where the channel finds the account it authenticates as: the current
  // wallet's own account, or none.
  using AccountSource = std::function<std::shared_ptr<Account>()>;

  explicit WsController(AccountSource accountSource = {});
  ~WsController();
  WsController(const WsController&) = delete;
  WsController& operator=(const WsController&) = delete;

  // The wait before reconnecting after the connection ended.
  std::chrono::milliseconds reconnectDelay{3000};
  // How long closeWs waits for the service to confirm the close.
  std::chrono::milliseconds closeTimeout{5000};

  // The service's address from the messaging-host setting: a host (port
  // 1026), "host:port", or a whole ws:// or wss:// address.
  static std::string endpoint();
  // The name the reachability probe looks up: the probe-host setting, or
  // the host of the endpoint.
  static std::string probeHost();

  [[nodiscard]] WsState wsState() const { return _wsState; }
  [[nodiscard]] const WsServer& wsServer() const { return _wsServer; }
  // The current wallet's own account has its keys confirmed on the server.
  [[nodiscard]] bool accountExistsAndValid() const;
  // Of the open or the last ended connection; none before the first end.
  [[nodiscard]] std::optional<int> wsCloseCode() const { return _closeCode; }
  [[nodiscard]] std::optional<std::string> wsCloseReason() const { return _closeReason; }
  // The last stanza texts, oldest first.
  [[nodiscard]] const std::deque<TrafficLine>& traffic() const { return _traffic; }
  // How many connections were opened during the run.
  [[nodiscard]] int connectionCount() const { return _connectionCount; }

  // Connects when disconnected and the account is valid; otherwise nothing.
  // Ends when the connection is open or the attempt failed.
  Task<void> initWs();
  // Closes the connection with 1001 and waits for the end.
  Task<void> closeWs();
  // Writes the stanza to the open connection; false when there is none.
  bool send(const Stanza& stanza);
  // Answers a welcome with the "auth" stanza; nothing without a test text
  // or a wallet account.
  void sendWelcomeResponse(const Stanza& welcome);
  // Whether the service's name resolves to at least one address.
  Task<bool> checkWsServer();

  // Called after every change of state or traffic (the test view redraws).
  using Listener = std::function<void()>;
  int addListener(Listener listener);
  void removeListener(int id);

 private:
  void _onData(const std::string& text);
  void _onError(const std::string& error);
  void _onDone();
  Task<void> _handleLostConnection();
  bool _sendText(const std::string& text);
  void _dropChannel();
  void _record(bool incoming, const std::string& text);
  void _changed();
  [[nodiscard]] std::shared_ptr<Account> _account() const;

  AccountSource _accountSource;

  static void onMessage(SoupWebsocketConnection* ws, int type, GBytes* message, void* self);
  static void onError(SoupWebsocketConnection* ws, GError* error, void* self);
  static void onClosed(SoupWebsocketConnection* ws, void* self);

  SoupSession* _session = nullptr;
  SoupWebsocketConnection* _channel = nullptr;
  GCancellable* _connecting = nullptr;
  unsigned _attempt = 0;  // changes with every connect and close
  WsServer _wsServer;
  WsState _wsState = WsState::DISCONNECTED;
  std::optional<int> _closeCode;
  std::optional<std::string> _closeReason;
  std::deque<TrafficLine> _traffic;
  int _connectionCount = 0;
  bool _reconnectPending = false;
  std::shared_ptr<std::function<void()>> _onClosedWaiter;
  std::map<int, Listener> _listeners;
  int _nextListener = 1;
  // Last, so that it stops before anything it would touch goes.
  Timer _reconnectTimer;
};

}  // namespace vorlix

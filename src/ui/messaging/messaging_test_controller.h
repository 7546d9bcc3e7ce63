#pragma once
// The "Messaging Test" screen: a view of the messaging channel's state, the
// last stanzas in and out, and the close code and reason of the last ended
// connection, with a button to connect.

#include <memory>
#include <string>
#include <vector>

#include "async/task.h"
#include "utils/controller_registry.h"
#include "exchange/ws_client/ws_controller.h"
#include "ui/screen_controller.h"

namespace vorlix {

class MessagingTestController : public Screen<MessagingTestController> {
 public:
  static constexpr const char* kTitle = "Messaging Test";

  // A fresh controller on the application's channel.
  static std::shared_ptr<MessagingTestController> create();
  explicit MessagingTestController(std::shared_ptr<WsController> channel);
  ~MessagingTestController() override;

  [[nodiscard]] std::string stateText() const;
  [[nodiscard]] std::string endpoint() const;
  // "1008 unknown participant", or "–" before any connection ended.
  [[nodiscard]] std::string closeText() const;
  // Each stanza text with "→ " (sent) or "← " (received) in front, oldest
  // first.
  [[nodiscard]] std::vector<std::string> trafficLines() const;
  // The channel connects only while disconnected and the account's keys are
  // confirmed on the server.
  [[nodiscard]] bool canConnect() const;

  Task<void> connect();

 private:
  std::shared_ptr<WsController> _channel;
  int _listener = 0;
};

}  // namespace vorlix

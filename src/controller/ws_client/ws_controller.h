#pragma once
// The messaging test channel. For now it only records and logs what it is
// asked to do; the WebSocket connection itself comes later.

#include "async/task.h"

namespace vorlix {

enum class WsState { DISCONNECTED, CONNECTING, CONNECTED, AUTHENTICATED, DISCONNECTING };

class WsController {
 public:
  Task<void> initWs();
  Task<void> closeWs();
  [[nodiscard]] WsState wsState() const { return _wsState; }

 private:
  WsState _wsState = WsState::DISCONNECTED;
};

}  // namespace vorlix

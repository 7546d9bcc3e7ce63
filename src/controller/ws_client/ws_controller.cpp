/*
 * initWs only logs and leaves the state as it is, while closeWs sets the state to DISCONNECTED
 * between two log lines. Both finish without suspending.
 */
#include "controller/ws_client/ws_controller.h"

#include "utils/log.h"

namespace vorlix {

namespace {
constexpr const char* kTag = "WsController";
}

Task<void> WsController::initWs() {
  Log::d(kTag, "initWs; wsState: WsState.DISCONNECTED");
  co_return;
}

Task<void> WsController::closeWs() {
  Log::d(kTag, "closeWs => disconnecting...");
  _wsState = WsState::DISCONNECTED;
  Log::d(kTag, "closeWs => disconnected");
  co_return;
}

}  // namespace vorlix

/*
 * Gives the messaging test screen its texts from the application's channel, which may be absent;
 * the getters then fall back to a disconnected state, a dash or an empty list. The constructor
 * subscribes to channel changes and keeps the listener id. The destructor unsubscribes with that
 * id, so the listener ends with the controller.
 */
#include "ui/messaging/messaging_test_controller.h"

#include "app/main_controller.h"

namespace vorlix {

std::shared_ptr<MessagingTestController> MessagingTestController::create() {
  auto main = MainController::to();
  return std::make_shared<MessagingTestController>(main ? main->wsController : nullptr);
}

MessagingTestController::MessagingTestController(std::shared_ptr<WsController> channel)
    : _channel(std::move(channel)) {
  // Redraws on every change of the channel; updateMe does nothing once the
  // screen was closed.
  if (_channel) _listener = _channel->addListener([this] { updateMe(); });
}

MessagingTestController::~MessagingTestController() {
  if (_channel) _channel->removeListener(_listener);
}

std::string MessagingTestController::stateText() const {
  return _channel ? wsStateText(_channel->wsState()) : wsStateText(WsState::DISCONNECTED);
}

std::string MessagingTestController::endpoint() const { return WsController::endpoint(); }

std::string MessagingTestController::closeText() const {
  // Close code 1008 with reason "x" gives "1008 x"; with an empty or absent reason, only "1008".
  if (!_channel || !_channel->wsCloseCode()) return "–";
  std::string text = std::to_string(*_channel->wsCloseCode());
  const std::string reason = _channel->wsCloseReason().value_or("");
  return reason.empty() ? text : text + " " + reason;
}

std::vector<std::string> MessagingTestController::trafficLines() const {
  std::vector<std::string> lines;
  if (!_channel) return lines;
  for (const auto& line : _channel->traffic())
    lines.push_back((line.incoming ? "← " : "→ ") + line.text);
  return lines;
}

bool MessagingTestController::canConnect() const {
  return _channel && _channel->wsState() == WsState::DISCONNECTED &&
         _channel->accountExistsAndValid();
}

Task<void> MessagingTestController::connect() {
  // This redraws after the attempt, also without a channel, so the button's state follows.
  if (_channel) co_await _channel->initWs();
  updateMe();
}

}  // namespace vorlix

#include "ui/screen_controller.h"

#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

// Holds the controller for as long as the work runs.
Task<void> keepAliveWhile([[maybe_unused]] std::shared_ptr<ScreenController> owner,
                          Task<void> work) {
  co_await work;
}

}  // namespace

void ScreenController::attach(Window* window) {
  _window = window;
  registerSelf();
}

void ScreenController::detach() {
  // The registry may hold the last reference.
  auto self = weak_from_this().lock();
  _window = nullptr;
  unregisterSelf();
  wipeInput();
}

bool ScreenController::isOnTop() const { return _window && _window->isTop(*this); }

void ScreenController::updateMe() {
  if (_window) _window->redraw(*this);
}

void ScreenController::run(Task<void> task) {
  if (!task.done()) {
    spawn(keepAliveWhile(shared_from_this(), std::move(task)));
    return;
  }
  // Finished without waiting: nothing to keep alive.
  try {
    task.takeResult();
  } catch (const std::exception& e) {
    Log::e("ScreenController", std::string("unhandled error in a screen's work: ") + e.what());
  }
}

Task<std::optional<std::any>> ScreenController::openAbove(
    std::shared_ptr<ScreenController> screen) {
  Window* shown = _window;
  if (!screen || !shown) co_return std::nullopt;
  co_return co_await shown->open(std::move(screen));
}

}  // namespace vorlix

#include "async/timer.h"

#include <utility>

#include "async/clock.h"

namespace vorlix::detail {

struct ScheduledCall::State {
  uint64_t clockSerial = 0;
  TimerId id = 0;
  bool active = true;
};

ScheduledCall& ScheduledCall::operator=(ScheduledCall&& other) noexcept {
  if (this != &other) {
    stop();
    _state = std::move(other._state);
  }
  return *this;
}

void ScheduledCall::start(std::chrono::milliseconds delay, std::function<bool()> fire) {
  stop();
  auto state = std::make_shared<State>();
  Clock& clock = Clock::current();
  state->clockSerial = clock.serial();
  // The clock holds only a weak reference: once the owner has gone, a call
  // that was already on its way finds nothing and ends.
  std::weak_ptr<State> weak = state;
  state->id = clock.schedule(delay, [weak, fire = std::move(fire)] {
    auto alive = weak.lock();
    if (!alive || !alive->active) return false;
    // The owner may stop or destroy its timer while the function runs;
    // `alive` keeps the state readable until then.
    const bool again = fire();
    if (!again) alive->active = false;
    return again && alive->active;
  });
  _state = std::move(state);
}

void ScheduledCall::stop() {
  auto state = std::exchange(_state, nullptr);
  if (!state || !state->active) return;
  state->active = false;
  // A clock that is no longer installed may be gone: it is left alone, and
  // the call it may still make finds the state expired.
  Clock& clock = Clock::current();
  if (clock.serial() == state->clockSerial) clock.cancel(state->id);
}

bool ScheduledCall::isActive() const { return _state && _state->active; }

}  // namespace vorlix::detail

namespace vorlix {

void Timer::start(std::chrono::milliseconds delay, std::function<void()> fire) {
  _call.start(delay, [fire = std::move(fire)] {
    fire();
    return false;
  });
}

void RepeatingTimer::start(std::chrono::milliseconds interval, std::function<void()> tick) {
  _call.start(interval, [tick = std::move(tick)] {
    tick();
    return true;
  });
}

}  // namespace vorlix

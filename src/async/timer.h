#pragma once
// Timers that die with their owner: a Timer or RepeatingTimer kept as a
// member stops when the member goes, so a callback never runs into an owner
// that is gone. Both run on the current Clock (the main loop in the program,
// a ManualClock in tests), and call their function on the main-loop thread.

#include <chrono>
#include <functional>
#include <memory>

namespace vorlix {

namespace detail {

// One scheduled call on the clock that was current when it started.
class ScheduledCall {
 public:
  ScheduledCall() = default;
  ~ScheduledCall() { stop(); }
  ScheduledCall(ScheduledCall&&) noexcept = default;
  ScheduledCall& operator=(ScheduledCall&& other) noexcept;
  ScheduledCall(const ScheduledCall&) = delete;
  ScheduledCall& operator=(const ScheduledCall&) = delete;

  // `fire` answers whether to fire again after the same delay.
  void start(std::chrono::milliseconds delay, std::function<bool()> fire);
  void stop();
  [[nodiscard]] bool isActive() const;

 private:
  struct State;
  std::shared_ptr<State> _state;
};

}  // namespace detail

// Fires once after a delay. Starting it again replaces the pending call.
class Timer {
 public:
  void start(std::chrono::milliseconds delay, std::function<void()> fire);
  void stop() { _call.stop(); }
  // Started and not yet fired or stopped.
  [[nodiscard]] bool isPending() const { return _call.isActive(); }

 private:
  detail::ScheduledCall _call;
};

// Fires every interval until stopped or destroyed.
class RepeatingTimer {
 public:
  RepeatingTimer() = default;
  RepeatingTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
    start(interval, std::move(tick));
  }
  void start(std::chrono::milliseconds interval, std::function<void()> tick);
  void stop() { _call.stop(); }
  [[nodiscard]] bool isRunning() const { return _call.isActive(); }

 private:
  detail::ScheduledCall _call;
};

}  // namespace vorlix

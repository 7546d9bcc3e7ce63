#pragma once
// co_await sleepFor(ms): resumes the task once the time has passed on the
// current Clock (a GLib timeout in the program).

#include <chrono>
#include <coroutine>

#include "async/clock.h"

namespace vorlix {

struct SleepAwaiter {
  std::chrono::milliseconds duration;

  bool await_ready() const noexcept { return duration.count() <= 0; }
  void await_suspend(std::coroutine_handle<> handle) const {
    Clock::current().schedule(duration, [handle] {
      handle.resume();
      return false;
    });
  }
  void await_resume() const noexcept {}
};

inline SleepAwaiter sleepFor(std::chrono::milliseconds duration) { return SleepAwaiter{duration}; }

}  // namespace vorlix

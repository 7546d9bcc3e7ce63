#pragma once
// co_await sleepFor(ms): resumes the task from a GLib timeout.

#include <glib.h>

#include <chrono>
#include <coroutine>

namespace vorlix {

struct SleepAwaiter {
  std::chrono::milliseconds duration;

  bool await_ready() const noexcept { return duration.count() <= 0; }
  void await_suspend(std::coroutine_handle<> handle) const {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(duration.count()), &SleepAwaiter::fire,
                       handle.address(), nullptr);
  }
  void await_resume() const noexcept {}

 private:
  static gboolean fire(gpointer address) {
    std::coroutine_handle<>::from_address(address).resume();
    return G_SOURCE_REMOVE;
  }
};

inline SleepAwaiter sleepFor(std::chrono::milliseconds duration) { return SleepAwaiter{duration}; }

}  // namespace vorlix

#pragma once
// The one seam through which the program meets time: sleeps, timers and
// "now" (dateTimeNow) all ask the current Clock. The program runs on the
// system clock, whose timers are GLib timeouts on the main loop; tests
// install a ManualClock and move time forward by hand.

#include <chrono>
#include <cstdint>
#include <functional>

#include "utils/date_time.h"

namespace vorlix {

using TimerId = uint64_t;

class Clock {
 public:
  Clock();
  virtual ~Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // Calls `fire` once `delay` has passed, then again every `delay` for as
  // long as it answers true.
  virtual TimerId schedule(std::chrono::milliseconds delay, std::function<bool()> fire) = 0;
  // Drops a timer that is still set; a timer that has ended is ignored.
  virtual void cancel(TimerId id) = 0;
  [[nodiscard]] virtual DateTime now() const = 0;

  // Tells clocks apart even when one is made where another was.
  [[nodiscard]] uint64_t serial() const { return _serial; }

  // The installed clock; the system clock unless a ScopedClock is alive.
  static Clock& current();

 private:
  uint64_t _serial;
};

// Installs a clock for its lifetime: timers and sleeps started meanwhile
// run on it and dateTimeNow() answers its time. The clock before comes back
// afterwards.
class ScopedClock {
 public:
  explicit ScopedClock(Clock& clock);
  ~ScopedClock();
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* _previous;
};

}  // namespace vorlix

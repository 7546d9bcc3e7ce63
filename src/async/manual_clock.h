#pragma once
// A clock for tests: time stands still until advance() moves it, and the
// timers that fall due on the way fire then, in order, without waiting.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

#include "async/clock.h"

namespace vorlix {

class ManualClock : public Clock {
 public:
  explicit ManualClock(DateTime start = localDateTime(2024, 3, 5, 12, 0, 0));

  TimerId schedule(std::chrono::milliseconds delay, std::function<bool()> fire) override;
  void cancel(TimerId id) override;
  [[nodiscard]] DateTime now() const override { return _start + _elapsed; }

  // Moves time forward by `step`. Every timer due on the way fires at its
  // time: the earliest first, timers due at the same time in the order they
  // were set (a repeating timer counts as set again each time it fires).
  // Timers set while firing fire too when they fall due within the step; a
  // repeating timer fires once for every period that passes.
  void advance(std::chrono::milliseconds step);
  // Timers that are set and have not ended.
  [[nodiscard]] size_t pendingTimers() const { return _timers.size(); }

 private:
  struct Timer {
    std::chrono::milliseconds due;
    uint64_t order;
    std::chrono::milliseconds period;
    std::function<bool()> fire;
  };

  DateTime _start;
  std::chrono::milliseconds _elapsed{0};
  std::map<TimerId, Timer> _timers;
  TimerId _nextId = 1;
  uint64_t _nextOrder = 0;
};

}  // namespace vorlix

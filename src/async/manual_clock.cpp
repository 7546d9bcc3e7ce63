/*
 * Keeps timers in a map by id, each with a due offset from the start time, an order number and a
 * period. advance() moves time only within a step: it repeatedly fires the earliest timer due by
 * the target, then reschedules or erases it.
 */
#include "async/manual_clock.h"

#include <algorithm>
#include <utility>

namespace vorlix {

ManualClock::ManualClock(DateTime start) : _start(start) {}

TimerId ManualClock::schedule(std::chrono::milliseconds delay, std::function<bool()> fire) {
  // A period of zero would fire forever within one step.
  const auto period = std::max(delay, std::chrono::milliseconds(1));
  const TimerId id = _nextId++;
  // A negative delay is clamped to zero, so the timer falls due at the current elapsed time.
  _timers.emplace(id, Timer{_elapsed + std::max(delay, std::chrono::milliseconds(0)), _nextOrder++,
                            period, std::move(fire)});
  return id;
}

void ManualClock::cancel(TimerId id) { _timers.erase(id); }

void ManualClock::advance(std::chrono::milliseconds step) {
  const auto target = _elapsed + std::max(step, std::chrono::milliseconds(0));
  for (;;) {
    auto next = _timers.end();
    for (auto it = _timers.begin(); it != _timers.end(); ++it) {
      if (it->second.due > target) continue;
      // Ties on due time go to the lower order; for example, orders 1 and 3 both due at 100ms
      // means order 1 fires first.
      if (next == _timers.end() || std::pair(it->second.due, it->second.order) <
                                       std::pair(next->second.due, next->second.order)) {
        next = it;
      }
    }
    if (next == _timers.end()) break;
    const TimerId id = next->first;
    _elapsed = next->second.due;
    // A copy: the timer may be cancelled, or the clock's map changed, while
    // it fires.
    std::function<bool()> fire = next->second.fire;
    const bool again = fire();
    auto still = _timers.find(id);
    // The timer cancelled itself while firing.
    if (still == _timers.end()) continue;
    if (again) {
      still->second.due += still->second.period;
      // A fresh order puts it behind timers already waiting at its new due time.
      still->second.order = _nextOrder++;
    } else {
      _timers.erase(still);
    }
  }
  // Time ends at the target even when the last timer fired earlier.
  _elapsed = target;
}

}  // namespace vorlix

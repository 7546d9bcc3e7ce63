#include "async/clock.h"

#include <glib.h>

#include <memory>
#include <unordered_set>

namespace vorlix {
namespace {

uint64_t nextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

// Timers are GLib timeouts on the default main context; the id is the
// source id. Ended timers are forgotten, so that cancelling one late never
// removes a source that GLib has since handed out again.
class SystemClock : public Clock {
 public:
  TimerId schedule(std::chrono::milliseconds delay, std::function<bool()> fire) override {
    auto* call = new Call{this, 0, std::move(fire)};
    const auto interval = static_cast<guint>(std::max<int64_t>(0, delay.count()));
    call->id = g_timeout_add_full(G_PRIORITY_DEFAULT, interval, &SystemClock::dispatch, call,
                                  &SystemClock::release);
    _live.insert(call->id);
    return call->id;
  }

  void cancel(TimerId id) override {
    if (_live.erase(id) > 0) g_source_remove(static_cast<guint>(id));
  }

  [[nodiscard]] DateTime now() const override {
    return std::chrono::floor<std::chrono::microseconds>(std::chrono::system_clock::now());
  }

 private:
  struct Call {
    SystemClock* clock;
    guint id;
    std::function<bool()> fire;
  };

  static gboolean dispatch(gpointer data) {
    auto* call = static_cast<Call*>(data);
    return call->fire() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }
  static void release(gpointer data) {
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    call->clock->_live.erase(call->id);
  }

  std::unordered_set<TimerId> _live;
};

Clock* systemClock() {
  // Never destroyed: timers may still be released while the program ends.
  static Clock* const clock = new SystemClock();
  return clock;
}

Clock*& installed() {
  static Clock* clock = systemClock();
  return clock;
}

}  // namespace

Clock::Clock() : _serial(nextSerial()) {}

Clock& Clock::current() { return *installed(); }

ScopedClock::ScopedClock(Clock& clock) : _previous(installed()) {
  installed() = &clock;
  setDateTimeNowForTesting([&clock] { return clock.now(); });
}

ScopedClock::~ScopedClock() {
  installed() = _previous;
  Clock* previous = _previous;
  // The system clock is what dateTimeNow() reads without an override.
  if (previous == systemClock()) {
    setDateTimeNowForTesting(nullptr);
  } else {
    setDateTimeNowForTesting([previous] { return previous->now(); });
  }
}

}  // namespace vorlix

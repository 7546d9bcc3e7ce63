#include "async/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "async/manual_clock.h"
#include "async/run_sync.h"
#include "async/sleep.h"

namespace vorlix {
namespace {

using std::chrono::milliseconds;

// Runs the main loop for a while.
void runFor(milliseconds duration) {
  runSync([](milliseconds d) -> Task<void> { co_await sleepFor(d); }(duration));
}

TEST(Timer, RepeatsOnTheMainLoopAndStopsWithItsOwner) {
  int ticks = 0;
  auto owner = std::make_unique<RepeatingTimer>(milliseconds(5), [&] { ++ticks; });
  runFor(milliseconds(60));
  EXPECT_GE(ticks, 3);
  EXPECT_TRUE(owner->isRunning());
  owner.reset();
  const int atDestruction = ticks;
  runFor(milliseconds(30));
  EXPECT_EQ(ticks, atDestruction);
}

TEST(Timer, FakeClockFiresDueTimersInOrderWithoutWaiting) {
  ManualClock clock;
  ScopedClock installed(clock);
  const DateTime start = dateTimeNow();
  std::vector<std::string> fired;
  auto at = [&](const std::string& name) {
    return [&fired, &clock, start, name] {
      fired.push_back(name + "@" + std::to_string((clock.now() - start) / milliseconds(1)));
    };
  };
  RepeatingTimer poll(milliseconds(1000), at("poll"));
  Timer reconnect;
  reconnect.start(milliseconds(3000), at("reconnect"));
  Timer sameTime;
  sameTime.start(milliseconds(2000), at("snack"));
  bool slept = false;
  spawn([](bool& done) -> Task<void> {
    co_await sleepFor(milliseconds(1500));
    done = true;
  }(slept));

  clock.advance(milliseconds(999));
  EXPECT_TRUE(fired.empty());
  EXPECT_FALSE(slept);
  clock.advance(milliseconds(2001));
  EXPECT_TRUE(slept);
  // Timers due at once fire in the order they were set, a repeating timer
  // counting as set again each time it fires: at 2000 ms the snack timer
  // (set at 0) before the poll (set again at 1000), at 3000 ms the
  // reconnection (set at 0) before the poll (set again at 2000).
  EXPECT_EQ(fired, (std::vector<std::string>{"poll@1000", "snack@2000", "poll@2000",
                                             "reconnect@3000", "poll@3000"}));
  EXPECT_EQ(dateTimeNow() - start, milliseconds(3000));
  EXPECT_FALSE(reconnect.isPending());
  EXPECT_TRUE(poll.isRunning());

  poll.stop();
  EXPECT_EQ(clock.pendingTimers(), 0u);
  clock.advance(milliseconds(5000));
  EXPECT_EQ(fired.size(), 5u);
}

TEST(Timer, RestartingOrStoppingReplacesThePendingCall) {
  ManualClock clock;
  ScopedClock installed(clock);
  int fired = 0;
  Timer snack;
  snack.start(milliseconds(1000), [&] { ++fired; });
  clock.advance(milliseconds(800));
  // A new message before the old one's time is over: the old time no longer counts.
  snack.start(milliseconds(1000), [&] { fired += 10; });
  clock.advance(milliseconds(900));
  EXPECT_EQ(fired, 0);
  clock.advance(milliseconds(100));
  EXPECT_EQ(fired, 10);

  snack.start(milliseconds(1000), [&] { ++fired; });
  snack.stop();
  clock.advance(milliseconds(2000));
  EXPECT_EQ(fired, 10);
}

TEST(Timer, OwnerMayGoWhileItsTimerFires) {
  ManualClock clock;
  ScopedClock installed(clock);
  struct Owner {
    RepeatingTimer timer;
  };
  auto owner = std::make_unique<Owner>();
  int ticks = 0;
  owner->timer.start(milliseconds(10), [&] {
    ++ticks;
    owner.reset();
  });
  clock.advance(milliseconds(100));
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

// A timer outliving the clock it was set on must not reach back into it.
TEST(Timer, ATimerOutlivingItsFakeClockIsLeftAlone) {
  Timer late;
  {
    ManualClock clock;
    ScopedClock installed(clock);
    late.start(milliseconds(10), [] {});
  }
  ManualClock next;
  ScopedClock installed(next);
  Timer other;
  other.start(milliseconds(10), [] {});
  late.stop();
  EXPECT_EQ(next.pendingTimers(), 1u);
  EXPECT_TRUE(other.isPending());
}

}  // namespace
}  // namespace vorlix

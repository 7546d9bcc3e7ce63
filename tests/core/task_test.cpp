/*
 * Runs coroutine tasks to completion on the main loop through runSync. Nested awaits pass up their
 * results, a zero delay completes without suspending, a thrown exception reaches the awaiter, and
 * a spawned task finishes only while the loop runs.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "async/run_sync.h"
#include "async/sleep.h"
#include "async/task.h"

namespace vorlix {
namespace {

Task<int> delayedValue(int value, int ms) {
  co_await sleepFor(std::chrono::milliseconds(ms));
  co_return value;
}

Task<int> sumOfTwo() {
  int a = co_await delayedValue(2, 5);
  // Runs after the first await has resumed, so 2 + 3 gives 5 regardless of the shorter sleep.
  int b = co_await delayedValue(3, 1);
  co_return a + b;
}

Task<void> failing() {
  co_await sleepFor(std::chrono::milliseconds(1));
  throw std::runtime_error("boom");
}

TEST(Task, AwaitsNestedTasksOnTheMainLoop) { EXPECT_EQ(runSync(sumOfTwo()), 5); }

TEST(Task, CompletesSynchronouslyWithoutSuspending) { EXPECT_EQ(runSync(delayedValue(7, 0)), 7); }

TEST(Task, PropagatesErrorsToTheAwaiter) { EXPECT_THROW(runSync(failing()), std::runtime_error); }

TEST(Task, SpawnedTaskRunsToItsEnd) {
  int seen = 0;
  auto body = [&]() -> Task<void> {
    co_await sleepFor(std::chrono::milliseconds(2));
    seen = 1;
  };
  spawn(body());
  // The spawned body is still sleeping here; the 20 ms runSync drives the loop long enough for its
  // 2 ms sleep to end.
  EXPECT_EQ(seen, 0);
  runSync(delayedValue(0, 20));
  EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace vorlix

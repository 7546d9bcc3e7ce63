// Work that a screen starts keeps its controller alive until it ends, also
// when the screen is closed meanwhile; then the controller goes.

#include <glib.h>

#include "async/completion.h"
#include "flow_fixture.h"

namespace vorlix::test {
namespace {

class WaitingScreen : public Screen<WaitingScreen> {
 public:
  // Touches nothing of the controller after waiting: a controller freed too
  // early shows as an expired pointer, not as a crash.
  static Task<void> work(Completion<bool> gate, std::shared_ptr<bool> ended) {
    co_await gate;
    *ended = true;
  }
};

class HomeScreen : public ScreenController {};

TEST(ScreenWork, KeepsItsControllerAliveUntilItEnds) {
  ScriptedWindow window;
  window.showRoot(std::make_shared<HomeScreen>());
  auto screen = std::make_shared<WaitingScreen>();
  std::weak_ptr<WaitingScreen> weak = screen;
  Task<std::any> opened = window.open(screen);
  EXPECT_EQ(WaitingScreen::to(), screen);

  Completion<bool> gate;
  auto ended = std::make_shared<bool>(false);
  screen->run(WaitingScreen::work(gate, ended));
  window.goBack();
  runSync(std::move(opened));
  screen.reset();
  EXPECT_EQ(WaitingScreen::to(), nullptr);
  EXPECT_FALSE(weak.expired());

  gate.complete(true);
  FlowTest::pump(0);
  EXPECT_TRUE(*ended);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace vorlix::test

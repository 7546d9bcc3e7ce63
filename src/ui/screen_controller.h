#pragma once
// The controller half of a screen: it holds the screen's state and flows and
// knows nothing of widgets. Its page draws it on every redraw and forwards
// user events to it. A controller reaches the window only through the
// Window interface, so every flow runs in tests against a scripted window.

#include <memory>
#include <string_view>

namespace vorlix {

class Window;

class ScreenController : public std::enable_shared_from_this<ScreenController> {
 public:
  virtual ~ScreenController() = default;

  // The name of the page that draws this controller.
  [[nodiscard]] virtual std::string_view route() const = 0;
  // The screen's first work; runs once, after its first frame was drawn.
  virtual void onFirstFrame() {}
  // Whether the back action may leave the screen.
  virtual bool onWillPop() { return true; }

  // Set by the window while the screen is shown; null once it was closed.
  void attach(Window* window) { _window = window; }
  void detach() { _window = nullptr; }
  [[nodiscard]] Window* window() const { return _window; }
  [[nodiscard]] bool isShown() const { return _window != nullptr; }

  // Asks the page to draw the current state again; nothing once closed.
  void updateMe();

 private:
  Window* _window = nullptr;
};

}  // namespace vorlix

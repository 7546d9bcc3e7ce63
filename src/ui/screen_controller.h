#pragma once
// The controller half of a screen: it holds the screen's state and flows and
// knows nothing of widgets. Its page draws it on every redraw and forwards
// user events to it. A controller reaches the window only through the
// Window interface, so every flow runs in tests against a scripted window.
//
// Adding a screen (docs/adding_a_screen.md):
//   class FooController : public Screen<FooController> { ... };   // core
//   static std::shared_ptr<FooController> create(...);            // its state
//   const bool registered = registerScreen<FooPage, FooController>();  // page file
// Other screens open it by naming the class:
//   co_await openAbove(FooController::create());
// While it is shown, FooController::to() finds it; once it is closed, the
// registry lets it go and what was typed into it is wiped.

#include <any>
#include <memory>
#include <optional>

#include "async/task.h"
#include "utils/controller_registry.h"

namespace vorlix {

class Window;

class ScreenController : public std::enable_shared_from_this<ScreenController> {
 public:
  virtual ~ScreenController() = default;

  // The screen's first work; runs once, after its first frame was drawn.
  virtual void onFirstFrame() {}
  // Whether the back action may leave the screen.
  virtual bool onWillPop() { return true; }

  // The window calls these when it shows the screen and when the screen
  // leaves it. Attaching registers the controller for its class; detaching
  // drops it from the registry and wipes what was typed into it.
  void attach(Window* window);
  void detach();
  [[nodiscard]] Window* window() const { return _window; }
  [[nodiscard]] bool isShown() const { return _window != nullptr; }
  // Shown and not covered by another screen.
  [[nodiscard]] bool isOnTop() const;

  // Asks the page to draw the current state again; nothing once closed.
  void updateMe();

  // Starts work of this screen without waiting for it; the controller stays
  // alive until the work has ended, also when its screen is closed
  // meanwhile. Every task a page or the controller starts goes through here.
  void run(Task<void> task);

 protected:
  // Overwrites the text inputs of the screen (TextInput::wipe); called when
  // the screen closes, however it closes.
  virtual void wipeInput() {}

  // Shows the screen above this one and waits until it closes; nothing when
  // this screen is no longer shown or there is no screen (a route not built
  // yet).
  Task<std::optional<std::any>> openAbove(std::shared_ptr<ScreenController> screen);

 private:
  virtual void registerSelf() {}
  virtual void unregisterSelf() {}

  Window* _window = nullptr;
};

// The base of a screen's controller: registered under its class while its
// screen is shown, found there through C::to().
template <class C>
class Screen : public ScreenController, public RegisteredController<C> {
 private:
  void registerSelf() override {
    ControllerRegistry::put<C>(std::static_pointer_cast<C>(shared_from_this()));
  }
  void unregisterSelf() override { ControllerRegistry::remove<C>(static_cast<const C*>(this)); }
};

}  // namespace vorlix

#pragma once
// The widget half of a screen. A page draws its controller on every
// redraw() and forwards the person's actions to it; it keeps no state of its
// own beyond its widgets. When its screen closes, the window detaches the
// page from the controller first and removes the widgets later, so an event
// handler that is still running finds no controller rather than a dead one.
//
//   class IndexPage : public Page {
//    public:
//     explicit IndexPage(std::shared_ptr<IndexController> c) : Page(c) { ... }
//     void redraw() override { if (auto* c = controllerAs<IndexController>()) ...; }
//   };

#include <gtkmm/box.h>

#include <functional>
#include <memory>

#include "ui/screen_controller.h"

namespace vorlix {

class PageFrame;
class ServerResponse;

class Page : public Gtk::Box {
 public:
  explicit Page(std::shared_ptr<ScreenController> controller);
  ~Page() override;

  // Draws the controller's current state.
  virtual void redraw() = 0;

  // Whether the page shows its real content yet (not a splash); the
  // start-up measurement waits for the first frame in which the start page
  // says so.
  [[nodiscard]] virtual bool contentReady() const { return true; }

  // The back action of the title bar: leaves the screen when its controller
  // allows it. Does nothing on the start page.
  void goBack();
  [[nodiscard]] bool isStartPage() const { return _startPage; }

  // Null once the page was detached.
  [[nodiscard]] const std::shared_ptr<ScreenController>& controller() const { return _controller; }
  template <class T>
  [[nodiscard]] T* controllerAs() const {
    return static_cast<T*>(_controller.get());
  }

 protected:
  // Draws a response on the page's frame: the loading cover while it is
  // busy and, while this page is the one on top, its error once. A page
  // under another screen leaves the error to the page the person looks at.
  void showResponse(PageFrame& frame, ServerResponse& response);
  // Once the next frame is drawn, runs step whenever the main loop is idle
  // until it returns false: long lists build their rest without holding up
  // the first frame. Disconnecting `building` stops it.
  void buildAfterNextFrame(sigc::connection& building, std::function<bool()> step);

 private:
  friend class AppWindow;
  void detachController() { _controller.reset(); }

  std::shared_ptr<ScreenController> _controller;
  std::function<void()> _onBack;
  bool _startPage = false;
};

}  // namespace vorlix

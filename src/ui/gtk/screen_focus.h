#pragma once
// The keyboard focus follows the screens, so that a keyboard or screen-reader
// user always finds it on the screen in front: a new screen takes it (on its
// first control), a closed one hands it back to the control that opened it,
// and a focus lost with a rebuilt or hidden widget comes back to the screen.

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <functional>

namespace vorlix {

// A widget that may go away meanwhile: empty once it was destroyed.
class WeakWidget {
 public:
  WeakWidget() = default;
  ~WeakWidget() { reset(); }
  WeakWidget(const WeakWidget&) = delete;
  WeakWidget& operator=(const WeakWidget&) = delete;

  void reset(Gtk::Widget* widget = nullptr);
  [[nodiscard]] Gtk::Widget* get() const;

 private:
  GtkWidget* _widget = nullptr;
};

class ScreenFocus {
 public:
  // `top` answers the page in front (or null), `toplevel` the window;
  // `fallback` takes the focus when the page has no control.
  ScreenFocus(std::function<Gtk::Widget*()> top, std::function<Gtk::Window*()> toplevel,
              Gtk::Widget& fallback);
  ~ScreenFocus();

  // Follows the window's focus from now on.
  void watch(Gtk::Window& window);
  // The widget of `page` that holds the focus now, or null.
  [[nodiscard]] Gtk::Widget* focusInside(Gtk::Widget& page) const;
  // Once the main loop is idle, puts the focus on the page in front unless
  // it is there already: on `preferred` when it is still on that page and
  // can take it, else on the page's first control.
  void placeSoon(Gtk::Widget* preferred = nullptr);

 private:
  void place();

  std::function<Gtk::Widget*()> _top;
  std::function<Gtk::Window*()> _toplevel;
  Gtk::Widget& _fallback;
  Gtk::Window* _watched = nullptr;
  sigc::connection _setFocus;
  sigc::connection _idle;
  WeakWidget _preferred;
};

}  // namespace vorlix

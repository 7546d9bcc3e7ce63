#pragma once
// What the page benchmarks wait for: a shown window, a drawn frame, and the
// main loop with nothing left to do.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <memory>

namespace vorlix::bench {

// One window for every case of a benchmark program.
inline Gtk::Window& sharedWindow() {
  static Gtk::Window* shown = [] {
    auto* w = new Gtk::Window();
    w->set_default_size(1280, 800);
    w->show();
    return w;
  }();
  return *shown;
}

// Runs the main loop until the widget has drawn a frame after this call.
inline void waitForFrame(Gtk::Widget& widget) {
  bool drawn = false;
  auto connection = widget.signal_draw().connect(
      [&drawn](const Cairo::RefPtr<Cairo::Context>&) {
        drawn = true;
        return false;
      },
      false);
  widget.queue_draw();
  while (!drawn) gtk_main_iteration_do(TRUE);
  connection.disconnect();
}

// Runs the main loop until nothing is left to do, the idle work included.
inline void untilIdle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Outside the timing: takes the shown widget out of the shared window and
// destroys it.
template <class T>
void closeUntimed(benchmark::State& state, std::unique_ptr<T>& shown) {
  state.PauseTiming();
  sharedWindow().remove();
  shown.reset();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  state.ResumeTiming();
}

}  // namespace vorlix::bench

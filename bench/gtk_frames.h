#pragma once
// What the page benchmarks wait for: a shown window, a drawn frame, and the
// main loop with nothing left to do.

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "utils/log.h"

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

// The main function of a page benchmark: without a display it runs itself
// again under a virtual one; then the benchmarks run with the log silenced
// and no accessibility bus.
inline int runOnDisplay(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x800x24")};
    std::vector<char> path(4096);
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return 1;
    path[static_cast<size_t>(length)] = '\0';
    args.push_back(path.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    return 1;
  }
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  Log::setSink([](const std::string&) {});
  Gtk::Main kit(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace vorlix::bench

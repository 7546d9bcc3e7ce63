#pragma once
// The main loop run until nothing is left to do, and the widgets of a kind
// under a widget: what every page test needs to drive drawn pages.

#include <gtkmm/container.h>
#include <gtkmm/main.h>
#include <gtkmm/widget.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace vorlix::test {

inline void settle() {
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
}

// Runs the main loop until `done` holds or the time is up (a busy machine
// may take a frame longer to lay out); whether it holds in the end.
inline bool settleUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    settle();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

template <class T>
void collectWidgets(Gtk::Widget& widget, std::vector<T*>& found) {
  if (auto* match = dynamic_cast<T*>(&widget)) found.push_back(match);
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
    for (Gtk::Widget* child : container->get_children()) collectWidgets(*child, found);
  }
}

// Every widget of type T inside root, root included, depth first.
template <class T>
std::vector<T*> findAll(Gtk::Widget& root) {
  std::vector<T*> found;
  collectWidgets(root, found);
  return found;
}

}  // namespace vorlix::test

#pragma once
// Helpers of the page tests: a window with the screen stack, the main loop
// run until nothing is left to do, and the widgets of a kind under a page.

#include <gtest/gtest.h>
#include <gtkmm/container.h>
#include <gtkmm/main.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include <memory>
#include <vector>

#include "ui/gtk/app_window.h"
#include "widget_search.h"

namespace vorlix::test {

extern bool gDisplay;

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gDisplay) GTEST_SKIP() << "no display";
    _display = std::make_unique<Display>();
    _display->toplevel.set_default_size(900, 700);
    _display->toplevel.add(_display->window);
    _display->toplevel.show_all();
    settle();
  }
  void TearDown() override {
    if (_display) _display->toplevel.remove();
    _display.reset();
  }

  AppWindow& window() { return _display->window; }

  // The pages of the screen stack, bottom first.
  std::vector<Gtk::Widget*> pages() {
    for (Gtk::Stack* stack : findAll<Gtk::Stack>(window())) return stack->get_children();
    return {};
  }

 private:
  // Made only once GTK is up.
  struct Display {
    Gtk::Window toplevel;
    AppWindow window;
  };

  std::unique_ptr<Display> _display;
};

}  // namespace vorlix::test

// The floor of the start-up benchmark: a bare gtkmm window of the program's
// size with one label. Prints "first-frame-drawn" once its first frame was
// drawn, as vorlix_client does with VORLIX_BENCH_MARK=1.

#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/label.h>

#include <cstdio>

int main(int argc, char** argv) {
  auto app =
      Gtk::Application::create(argc, argv, "de.vorlix.bench.bare", Gio::APPLICATION_NON_UNIQUE);
  Gtk::ApplicationWindow window;
  window.set_title("bench_bare_window");
  window.set_default_size(1280, 720);
  Gtk::Label label("Vorlix Client");
  window.add(label);
  label.show();
  bool marked = false;
  label.signal_draw().connect(
      [&marked](const Cairo::RefPtr<Cairo::Context>&) {
        if (!marked) {
          marked = true;
          std::fputs("first-frame-drawn\n", stdout);
          std::fflush(stdout);
        }
        return false;
      },
      true);
  return app->run(window);
}

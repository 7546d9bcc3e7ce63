/*
 * Starts the application inside a GTK runner: gtkmm, the locale, settings and logging, SIGTERM and
 * SIGINT handlers, the main controller and SQLite, then the AppWindow handed to MyApp::run. Focus,
 * minimising and unrealising of the window become lifecycle states for the lifecycle observer.
 */
#include "main/gtk/app_entry.h"

#include <glib-unix.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <sqlite3.h>

#include <csignal>

#include "app/lifecycle_controller.h"
#include "app/main_controller.h"
#include "main/gtk/my_app.h"
#include "utils/settings.h"
#include "ui/gtk/app_window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

// SIGTERM and SIGINT end the run as closing the window does.
gboolean onStopSignal(gpointer) {
  Log::i("main", "stop signal");
  // Quits the default GApplication when the runner has one, otherwise the plain GTK main loop.
  if (GApplication* application = g_application_get_default()) {
    g_application_quit(application);
  } else {
    gtk_main_quit();
  }
  // The source stays installed, so a repeated signal quits again.
  return G_SOURCE_CONTINUE;
}

void report(AppLifecycleState state) {
  auto observer = LifeCycleController::to();
  // Nothing happens without an observer, and a state equal to the current one is not passed on.
  if (observer && observer->state() != state) observer->didChangeAppLifecycleState(state);
}

// Tells the lifecycle observer when the window gains or loses the focus, is
// minimised, or goes.
void observeLifecycle(AppWindow& window) {
  // The toplevel window is known only once the widget sits in a hierarchy, so its signals are
  // hooked when the hierarchy changes.
  window.signal_hierarchy_changed().connect([&window](Gtk::Widget*) {
    auto* top = dynamic_cast<Gtk::Window*>(window.get_toplevel());
    if (!top || !top->get_is_toplevel()) return;
    top->property_is_active().signal_changed().connect([top] {
      report(top->property_is_active() ? AppLifecycleState::resumed : AppLifecycleState::inactive);
    });
    top->signal_window_state_event().connect(
        [](GdkEventWindowState* event) {
          // Only a change of the iconified bit counts: set means hidden, cleared means resumed.
          if (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) {
            report(event->new_window_state & GDK_WINDOW_STATE_ICONIFIED
                       ? AppLifecycleState::hidden
                       : AppLifecycleState::resumed);
          }
          // False lets other handlers see the event too.
          return false;
        },
        false);
  });
  window.signal_unrealize().connect([] { report(AppLifecycleState::detached); });
}

}  // namespace

GtkWidget* appMain(const std::vector<std::string>& args) {
  // 1. The toolkit: the runner made the GTK application; the C++ layer and
  // the language follow.
  Gtk::Main::init_gtkmm_internals();
  MyApp::applyLocale();
  Settings::current() = Settings::fromEnvironmentAndArgs(args);
  Log::setDebugEnabled(Settings::current().verbose);
  // A static initialiser, so the handlers are added at most once per process.
  static const bool signalsInstalled = [] {
    g_unix_signal_add(SIGTERM, onStopSignal, nullptr);
    g_unix_signal_add(SIGINT, onStopSignal, nullptr);
    return true;
  }();
  (void)signalsInstalled;

  // 2. to 5.
  Log::d("main", "main");
  std::shared_ptr<MainController> mainController = MainController::create();
  mainController->initController();
  // A failed SQLite start is logged but does not stop the start-up.
  if (sqlite3_initialize() != SQLITE_OK) Log::e("main", "the store facility did not start");

  // 6.
  auto* window = Gtk::manage(new AppWindow());
  observeLifecycle(*window);
  MyApp::run(*window);
  return GTK_WIDGET(window->gobj());
}

}  // namespace vorlix

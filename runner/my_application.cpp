/*
 * A GTK application class that puts the application library's view in one window. The
 * local_command_line handler runs first in the calling process: it copies the arguments after the
 * program name, registers the application and activates it directly. Activation builds the window
 * and chooses a header bar or a plain title. It then builds the project from the kept arguments
 * and the view from the project, registers the plug-ins with the view's registry and focuses the
 * view. Dispose frees the kept arguments.
 */
#include "my_application.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "embed/gtk/vorlix_embed.h"
#include "plugin_registrant.h"

// The instance struct; entrypoint_arguments is a NULL-terminated string vector owned by this
// object, filled in local_command_line and freed in dispose.
struct _MyApplication {
  GtkApplication parent_instance;
  // The arguments after the program name, for the application's entry.
  gchar** entrypoint_arguments;
};

G_DEFINE_TYPE(MyApplication, my_application, GTK_TYPE_APPLICATION)

namespace {

// GNOME Shell and every display other than X11 (Wayland) get a header bar;
// other X11 window managers draw their own title.
gboolean wantsHeaderBar(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  // g_strcmp0 accepts NULL, so a window manager with no reported name gets a plain title, the same
  // as any other non-GNOME X11 window manager.
  GdkScreen* screen = gtk_window_get_screen(window);
  if (GDK_IS_X11_SCREEN(screen)) {
    const gchar* wm_name = gdk_x11_screen_get_window_manager_name(screen);
    if (g_strcmp0(wm_name, "GNOME Shell") != 0) return FALSE;
  }
#else
  (void)window;
#endif
  // Reached by every non-X11 screen in an X11 build and by every screen in a build without X11.
  return TRUE;
}

}  // namespace

static void my_application_activate(GApplication* application) {
  MyApplication* self = MY_APPLICATION(application);
  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(GTK_APPLICATION(application)));

  // The header bar carries the title itself; without one, the window manager's own decoration
  // shows the title set on the window.
  if (wantsHeaderBar(window)) {
    GtkHeaderBar* header_bar = GTK_HEADER_BAR(gtk_header_bar_new());
    gtk_widget_show(GTK_WIDGET(header_bar));
    gtk_header_bar_set_title(header_bar, "vorlix_client");
    gtk_header_bar_set_show_close_button(header_bar, TRUE);
    gtk_window_set_titlebar(window, GTK_WIDGET(header_bar));
  } else {
    gtk_window_set_title(window, "vorlix_client");
  }

  gtk_window_set_default_size(window, 1280, 720);
  gtk_widget_show(GTK_WIDGET(window));

  VorlixProject* project = vorlix_project_new(nullptr);
  // The arguments go onto the project before the view is built from that project.
  vorlix_project_set_entrypoint_arguments(project, self->entrypoint_arguments);
  GtkWidget* view = vorlix_view_new(project);
  gtk_widget_show(view);
  gtk_container_add(GTK_CONTAINER(window), view);

  // The registry comes from the view, so plug-ins can only be registered once the view exists.
  fl_register_plugins(vorlix_view_get_registry(view));

  gtk_widget_grab_focus(view);
}

static gboolean my_application_local_command_line(GApplication* application, gchar*** arguments,
                                                  int* exit_status) {
  MyApplication* self = MY_APPLICATION(application);
  // Everything after the program name goes to the application unchanged.
  self->entrypoint_arguments = g_strdupv(*arguments + 1);

  GError* error = nullptr;
  // On failure the warning is logged, the error is freed and exit status 1 is reported without
  // activating; returning TRUE tells GApplication the command line was handled here, so
  // g_application_run returns *exit_status.
  if (!g_application_register(application, nullptr, &error)) {
    g_warning("Failed to register: %s", error->message);
    g_error_free(error);
    *exit_status = 1;
    return TRUE;
  }

  // Activation runs in this process directly, which is why no "activate" is forwarded to another
  // instance.
  g_application_activate(application);
  *exit_status = 0;
  return TRUE;
}

static void my_application_dispose(GObject* object) {
  MyApplication* self = MY_APPLICATION(object);
  // g_clear_pointer also nulls the field, so a second dispose run leaves it alone.
  g_clear_pointer(&self->entrypoint_arguments, g_strfreev);
  G_OBJECT_CLASS(my_application_parent_class)->dispose(object);
}

static void my_application_class_init(MyApplicationClass* klass) {
  G_APPLICATION_CLASS(klass)->activate = my_application_activate;
  G_APPLICATION_CLASS(klass)->local_command_line = my_application_local_command_line;
  G_OBJECT_CLASS(klass)->dispose = my_application_dispose;
}

static void my_application_init(MyApplication*) {}

MyApplication* my_application_new() {
  // G_APPLICATION_NON_UNIQUE skips the single-instance check, so every start gets its own window
  // and arguments.
  return MY_APPLICATION(g_object_new(my_application_get_type(), "application-id",
                                     VORLIX_APPLICATION_ID, "flags", G_APPLICATION_NON_UNIQUE,
                                     nullptr));
}

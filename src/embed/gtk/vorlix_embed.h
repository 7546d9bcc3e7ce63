#pragma once
// The C interface through which the desktop runner starts the application
// library: a project (where the application's files are and the arguments of
// its entry), the view that shows the application (a GtkWidget; making it
// starts the application), and the view's plug-in registry, which hands out
// one registrar per native plug-in.

#include <gtk/gtk.h>

#include "embed/vorlix_plugin.h"

G_BEGIN_DECLS

typedef struct _VorlixProject VorlixProject;
typedef struct _VorlixPluginRegistry VorlixPluginRegistry;

// A project whose files lie in assets_path; NULL means the folder "assets"
// next to the program.
VorlixProject* vorlix_project_new(const gchar* assets_path);
// The arguments for the application's entry (a NULL-terminated list; NULL
// for none). They are copied.
void vorlix_project_set_entrypoint_arguments(VorlixProject* project, gchar** arguments);
void vorlix_project_free(VorlixProject* project);

// Starts the application of the project and gives the widget that shows it
// (a floating reference, to be added to a window). Takes the project.
GtkWidget* vorlix_view_new(VorlixProject* project);

// The plug-in registry of a view made by vorlix_view_new.
VorlixPluginRegistry* vorlix_view_get_registry(GtkWidget* view);

// The registrar through which the named plug-in installs its handler.
VorlixPluginRegistrar* vorlix_plugin_registry_get_registrar_for_plugin(
    VorlixPluginRegistry* registry, const gchar* name);

G_END_DECLS

#pragma once
// The desktop program's GTK application: one window showing the application
// library's view.

#include <gtk/gtk.h>

G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)

// A new application; every start is an independent instance.
MyApplication* my_application_new();

#pragma once
// The entry of the application library. The runner's view calls it once with
// the command-line arguments that follow the program name.

#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace vorlix {

// Starts the application: settings from the environment and the arguments,
// the application controller, the stores, then MyApp with the home screen.
// Gives the widget that shows the application (a floating reference).
GtkWidget* appMain(const std::vector<std::string>& args);

}  // namespace vorlix

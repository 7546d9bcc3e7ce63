// The runner's view of the application library.

#include "embed/gtk/vorlix_embed.h"

#include <string>
#include <vector>

#include "embed/assets.h"
#include "embed/plugin_registry.h"
#include "main/gtk/app_entry.h"

struct _VorlixProject {
  std::string assetsPath;
  std::vector<std::string> arguments;
};

// There is one view per process, so its registry is the process's.
struct _VorlixPluginRegistry {};

extern "C" {

// The project is heap-allocated and belongs to the caller until vorlix_view_new or
// vorlix_project_free. A null path leaves assetsPath empty, which keeps the default folder.
VorlixProject* vorlix_project_new(const gchar* assets_path) {
  auto* project = new VorlixProject();
  if (assets_path) project->assetsPath = assets_path;
  return project;
}

// This replaces any earlier list. Copying stops at the first null entry, and a null list leaves
// the arguments empty.
void vorlix_project_set_entrypoint_arguments(VorlixProject* project, gchar** arguments) {
  project->arguments.clear();
  for (gchar** argument = arguments; argument && *argument; ++argument)
    project->arguments.emplace_back(*argument);
}

void vorlix_project_free(VorlixProject* project) { delete project; }

GtkWidget* vorlix_view_new(VorlixProject* project) {
  // The view takes the project, and the unique_ptr deletes it when this function returns.
  std::unique_ptr<VorlixProject> owned(project);
  if (!owned->assetsPath.empty()) vorlix::Assets::setDirectory(owned->assetsPath);
  return vorlix::appMain(owned->arguments);
}

// The view argument is ignored: every caller gets the same static registry.
VorlixPluginRegistry* vorlix_view_get_registry(GtkWidget* /*view*/) {
  static VorlixPluginRegistry registry;
  return &registry;
}

VorlixPluginRegistrar* vorlix_plugin_registry_get_registrar_for_plugin(
    VorlixPluginRegistry* /*registry*/, const gchar* name) {
  // A null name is treated as the empty name, which gets a registrar of its own.
  return vorlix::PluginRegistry::instance().registrarFor(name ? name : "");
}

}  // extern "C"

/*
 * Connects three native plug-ins to a view's plug-in registry, giving each one the registrar that
 * the registry hands out for its plug-in name.
 */
#include "plugin_registrant.h"

#include "dynamic_color/dynamic_color_plugin.h"
#include "url_launcher/url_launcher_plugin.h"
#include "web_view_window/web_view_window_plugin.h"

void fl_register_plugins(VorlixPluginRegistry* registry) {
  web_view_window_register_with_registrar(
      vorlix_plugin_registry_get_registrar_for_plugin(registry, "web_view_window"));
  dynamic_color_register_with_registrar(
      vorlix_plugin_registry_get_registrar_for_plugin(registry, "dynamic_color"));
  url_launcher_register_with_registrar(
      vorlix_plugin_registry_get_registrar_for_plugin(registry, "url_launcher"));
}

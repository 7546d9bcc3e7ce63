/*
 * Answers "launch" and "canLaunch" through GIO's default-handler lookup. Both pass their arguments
 * through readUrl first, so a wrong type or a missing argument gives BAD_ARGUMENTS before anything
 * is opened. No state is kept, so registration passes neither user data nor a destroy function.
 */
#include "url_launcher/url_launcher_plugin.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

namespace {

bool readUrl(GVariant* args, const gchar** url, GError** error) {
  if (!args || !g_variant_is_of_type(args, G_VARIANT_TYPE("(s)"))) {
    g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_BAD_ARGUMENTS,
                "expected (s), the address");
    return false;
  }
  // url borrows the string inside args and is valid only as long as args is.
  g_variant_get(args, "(&s)", url);
  return true;
}

gboolean launch(const gchar* url) {
  GAppLaunchContext* context = nullptr;
  // Without a display, as in the tests, the context stays null and the launch is still tried.
  if (GdkDisplay* display = gdk_display_get_default())
    context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
  GError* error = nullptr;
  const gboolean launched = g_app_info_launch_default_for_uri(url, context, &error);
  // The reason is only logged; the caller sees false.
  if (error) {
    g_message("url_launcher: %s", error->message);
    g_error_free(error);
  }
  if (context) g_object_unref(context);
  return launched;
}

gboolean canLaunch(const gchar* url) {
  gchar* scheme = g_uri_parse_scheme(url);
  if (!scheme) return FALSE;
  GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme);
  g_free(scheme);
  if (!handler) return FALSE;
  g_object_unref(handler);
  return TRUE;
}

GVariant* handleMethod(VorlixPluginRegistrar*, const gchar* method, GVariant* args, GError** error,
                       gpointer) {
  const gchar* url = nullptr;
  if (g_strcmp0(method, "launch") == 0) {
    if (!readUrl(args, &url, error)) return nullptr;
    return g_variant_new("(b)", launch(url));
  }
  if (g_strcmp0(method, "canLaunch") == 0) {
    if (!readUrl(args, &url, error)) return nullptr;
    return g_variant_new("(b)", canLaunch(url));
  }
  g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_NOT_IMPLEMENTED,
              "url_launcher has no method %s", method);
  return nullptr;
}

}  // namespace

void url_launcher_register_with_registrar(VorlixPluginRegistrar* registrar) {
  vorlix_plugin_registrar_set_method_handler(registrar, handleMethod, nullptr, nullptr);
}

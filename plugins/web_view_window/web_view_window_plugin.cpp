/*
 * Keeps WebKit out of this library: every call first goes through loadWebKitHalf, which opens the
 * WebKit library found beside this one, takes its exported handler and hands the call over
 * unchanged. The handler is kept in a static, so only the first call loads anything. A failed load
 * is not kept and is tried again on the next call, each time giving FAILED with the loader's
 * message.
 */
#include "web_view_window/web_view_window_plugin.h"

#include <dlfcn.h>
#include <gmodule.h>

namespace {

// The directory of this library; the WebKit half lies beside it.
gchar* ownDirectory() {
  Dl_info info{};
  // dladdr on a function of this library gives the path of the file it was loaded from.
  if (!dladdr(reinterpret_cast<void*>(&web_view_window_register_with_registrar), &info) ||
      !info.dli_fname)
    return nullptr;
  return g_path_get_dirname(info.dli_fname);
}

WebViewWindowHandler loadWebKitHalf(GError** error) {
  static WebViewWindowHandler handler = nullptr;
  if (handler) return handler;
  gchar* directory = ownDirectory();
  gchar* path =
      g_build_filename(directory ? directory : ".", WEB_VIEW_WINDOW_WEBKIT_LIBRARY, nullptr);
  g_free(directory);
  // BIND_LOCAL keeps the WebKit half's symbols out of the process's global symbol lookup.
  GModule* module = g_module_open(path, G_MODULE_BIND_LOCAL);
  if (!module) {
    g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_FAILED, "cannot load %s: %s", path,
                g_module_error());
    g_free(path);
    return nullptr;
  }
  g_free(path);
  gpointer symbol = nullptr;
  if (!g_module_symbol(module, WEB_VIEW_WINDOW_WEBKIT_SYMBOL, &symbol) || !symbol) {
    g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_FAILED, "%s", g_module_error());
    g_module_close(module);
    return nullptr;
  }
  // WebKit keeps threads and callbacks; it stays loaded for the run.
  g_module_make_resident(module);
  handler = reinterpret_cast<WebViewWindowHandler>(symbol);
  return handler;
}

GVariant* handleMethod(VorlixPluginRegistrar* registrar, const gchar* method, GVariant* args,
                       GError** error, gpointer) {
  WebViewWindowHandler handler = loadWebKitHalf(error);
  if (!handler) return nullptr;
  return handler(registrar, method, args, error);
}

}  // namespace

void web_view_window_register_with_registrar(VorlixPluginRegistrar* registrar) {
  vorlix_plugin_registrar_set_method_handler(registrar, handleMethod, nullptr, nullptr);
}

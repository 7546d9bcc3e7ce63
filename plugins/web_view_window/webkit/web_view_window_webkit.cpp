// The WebKit half of the web-view window plug-in, loaded on first use.

#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "web_view_window/web_view_window_plugin.h"

namespace {

// One per open window, kept in windows() from openWindow until onDestroy deletes it; the signal
// callbacks get this pointer. allowedHosts holds hosts already allowed through caFile, so that a
// second TLS failure for the same host is reported instead of loading again without end.
struct WebWindow {
  guint id = 0;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  VorlixPluginRegistrar* registrar = nullptr;
  // Extra CA certificates (PEM) trusted besides the system's, host by host.
  std::string caFile;
  std::set<std::string> allowedHosts;
};

// Window id to window; entries are added only in openWindow and removed only in onDestroy.
std::map<guint, WebWindow*>& windows() {
  static std::map<guint, WebWindow*> all;
  return all;
}

// One context per data folder, kept for the run: two contexts on one folder
// would fight over its files.
std::map<std::string, WebKitWebContext*>& contexts() {
  static std::map<std::string, WebKitWebContext*> all;
  return all;
}

// An empty dataDir gives an ephemeral context, which is kept under the key "" and shared by every
// window without a folder. Contexts are never freed.
WebKitWebContext* contextFor(const std::string& dataDir) {
  auto it = contexts().find(dataDir);
  if (it != contexts().end()) return it->second;
  WebKitWebsiteDataManager* manager;
  if (dataDir.empty()) {
    manager = webkit_website_data_manager_new_ephemeral();
  } else {
    gchar* cache = g_build_filename(dataDir.c_str(), "cache", nullptr);
    manager = webkit_website_data_manager_new("base-data-directory", dataDir.c_str(),
                                              "base-cache-directory", cache, nullptr);
    g_free(cache);
  }
  // A page whose certificate does not verify is never shown.
  webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  // The context keeps its own reference to the manager, so this one is dropped.
  g_object_unref(manager);
  contexts().emplace(dataDir, context);
  return context;
}

void sendUrlEvent(WebWindow* window, const char* event) {
  // Before the first load the view may have no address; it is sent as "".
  const gchar* uri = webkit_web_view_get_uri(window->view);
  vorlix_plugin_registrar_send_event(window->registrar, event,
                                     g_variant_new("(us)", window->id, uri ? uri : ""));
}

void onUriChanged(GObject*, GParamSpec*, gpointer data) {
  sendUrlEvent(static_cast<WebWindow*>(data), "urlChanged");
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Only the finished stage is reported; starting, redirect and committed stages are ignored.
  if (event == WEBKIT_LOAD_FINISHED) sendUrlEvent(static_cast<WebWindow*>(data), "loadFinished");
}

// Event "loadFailed" carries (u id, s url, s reason).
void sendLoadFailed(WebWindow* window, const char* url, const std::string& reason) {
  vorlix_plugin_registrar_send_event(window->registrar, "loadFailed",
                                     g_variant_new("(uss)", window->id, url, reason.c_str()));
}

std::string hostOf(const char* url) {
  // An address that does not parse, or has no host, gives "", which onTlsErrors treats as not
  // allowed.
  GUri* uri = g_uri_parse(url, G_URI_FLAGS_NONE, nullptr);
  if (!uri) return {};
  const char* host = g_uri_get_host(uri);
  std::string text = host ? host : "";
  g_uri_unref(uri);
  return text;
}

// Whether the CA file vouches for the certificate and the host.
bool verifiesWithCaFile(const std::string& caFile, GTlsCertificate* certificate,
                        const std::string& host) {
  GError* error = nullptr;
  GTlsDatabase* database = g_tls_file_database_new(caFile.c_str(), &error);
  if (!database) {
    g_clear_error(&error);
    return false;
  }
  // Port 443 only fills the identity; the chain is checked against the host name, and the result
  // counts as verified only with no error and no flags set.
  GSocketConnectable* identity = g_network_address_new(host.c_str(), 443);
  GTlsCertificateFlags flags =
      g_tls_database_verify_chain(database, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
                                  identity, nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
  const bool verified = !error && flags == 0;
  g_clear_error(&error);
  g_object_unref(identity);
  g_object_unref(database);
  return verified;
}

// The system's trust store refused the certificate. When the extra CA file
// vouches for it, it is allowed for this host alone and the page loads again;
// otherwise the failure is reported and nothing is shown.
gboolean onTlsErrors(WebKitWebView* view, gchar* failingUri, GTlsCertificate* certificate,
                     GTlsCertificateFlags, gpointer data) {
  auto* window = static_cast<WebWindow*>(data);
  const std::string host = hostOf(failingUri);
  // All four must hold: a CA file is set, the host is known, it was not already allowed, and the
  // CA file verifies the certificate for it.
  if (!window->caFile.empty() && !host.empty() && !window->allowedHosts.count(host) &&
      verifiesWithCaFile(window->caFile, certificate, host)) {
    window->allowedHosts.insert(host);
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view),
                                                      certificate, host.c_str());
    // The same address is loaded again, now with the host's certificate allowed in the shared
    // context.
    webkit_web_view_load_uri(view, failingUri);
    return TRUE;
  }
  sendLoadFailed(window, failingUri, "Das Zertifikat von " + host + " ist nicht vertrauenswürdig.");
  // TRUE stops further handling of the error either way; the page is not shown.
  return TRUE;
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error,
                      gpointer data) {
  // A load replaced by the next one is no failure.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    return FALSE;
  // FALSE leaves the failure to any other handlers and WebKit's own handling after the event is
  // sent.
  sendLoadFailed(static_cast<WebWindow*>(data), failingUri, error ? error->message : "");
  return FALSE;
}

// Runs whether the person closes the window or closeWindow destroys it, so erasing, the "closed"
// event and deleting happen in one place. After this, the pointer held by the callbacks is gone;
// pending loads look the window up by id.
void onDestroy(GtkWidget*, gpointer data) {
  auto* window = static_cast<WebWindow*>(data);
  windows().erase(window->id);
  vorlix_plugin_registrar_send_event(window->registrar, "closed", g_variant_new("(u)", window->id));
  delete window;
}

bool badArguments(GError** error, const char* expected) {
  g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_BAD_ARGUMENTS, "expected %s",
              expected);
  return false;
}

// An unknown id is FAILED, unlike a wrong argument shape.
WebWindow* findWindow(guint id, GError** error) {
  auto it = windows().find(id);
  if (it != windows().end()) return it->second;
  g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_FAILED, "no window %u", id);
  return nullptr;
}

struct PendingLoad {
  guint id;
  std::string url;
};

// The unique_ptr frees the request in every case; a window closed before the idle call runs is
// simply skipped.
gboolean loadLater(gpointer data) {
  std::unique_ptr<PendingLoad> pending(static_cast<PendingLoad*>(data));
  auto it = windows().find(pending->id);
  if (it != windows().end()) webkit_web_view_load_uri(it->second->view, pending->url.c_str());
  return G_SOURCE_REMOVE;
}

// Only "url" is required; by default the window is 1024 by 1024 with an empty title, ephemeral
// storage and no extra CA file.
GVariant* openWindow(VorlixPluginRegistrar* registrar, GVariant* args, GError** error) {
  if (!args || !g_variant_is_of_type(args, G_VARIANT_TYPE_VARDICT)) {
    badArguments(error, "a{sv}");
    return nullptr;
  }
  const gchar* url = nullptr;
  const gchar* title = "";
  const gchar* dataDir = "";
  const gchar* caFile = "";
  gint32 width = 1024;
  gint32 height = 1024;
  if (!g_variant_lookup(args, "url", "&s", &url)) {
    badArguments(error, "the key url");
    return nullptr;
  }
  g_variant_lookup(args, "title", "&s", &title);
  g_variant_lookup(args, "dataDir", "&s", &dataDir);
  g_variant_lookup(args, "caFile", "&s", &caFile);
  g_variant_lookup(args, "width", "i", &width);
  g_variant_lookup(args, "height", "i", &height);

  // Ids only increase during the run, so a closed window's id is not given to a new one.
  static guint nextId = 1;
  auto* window = new WebWindow();
  window->id = nextId++;
  window->registrar = registrar;
  window->caFile = caFile;
  window->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window->window), title);
  gtk_window_set_default_size(GTK_WINDOW(window->window), width, height);
  // Windows given the same dataDir share one context and so one set of cookies and storage.
  window->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(contextFor(dataDir)));
  gtk_container_add(GTK_CONTAINER(window->window), GTK_WIDGET(window->view));
  g_signal_connect(window->view, "notify::uri", G_CALLBACK(onUriChanged), window);
  g_signal_connect(window->view, "load-changed", G_CALLBACK(onLoadChanged), window);
  g_signal_connect(window->view, "load-failed-with-tls-errors", G_CALLBACK(onTlsErrors), window);
  g_signal_connect(window->view, "load-failed", G_CALLBACK(onLoadFailed), window);
  g_signal_connect(window->window, "destroy", G_CALLBACK(onDestroy), window);
  windows().emplace(window->id, window);
  // Loading starts from the main loop, once the caller knows the window's id
  // and listens to its events.
  g_idle_add_full(G_PRIORITY_DEFAULT, loadLater, new PendingLoad{window->id, url}, nullptr);
  gtk_widget_show_all(window->window);
  gtk_window_present(GTK_WINDOW(window->window));
  // Returns before the page starts loading; the load runs from the idle call above.
  return g_variant_new("(u)", window->id);
}

GVariant* load(GVariant* args, GError** error) {
  if (!args || !g_variant_is_of_type(args, G_VARIANT_TYPE("(us)"))) {
    badArguments(error, "(us)");
    return nullptr;
  }
  guint id = 0;
  const gchar* url = nullptr;
  // url borrows from args and is used before this call returns.
  g_variant_get(args, "(u&s)", &id, &url);
  WebWindow* window = findWindow(id, error);
  if (!window) return nullptr;
  webkit_web_view_load_uri(window->view, url);
  // Raises the window as well; the answer is an empty result.
  gtk_window_present(GTK_WINDOW(window->window));
  return nullptr;
}

GVariant* closeWindow(GVariant* args, GError** error) {
  if (!args || !g_variant_is_of_type(args, G_VARIANT_TYPE("(u)"))) {
    badArguments(error, "(u)");
    return nullptr;
  }
  guint id = 0;
  g_variant_get(args, "(u)", &id);
  // Closing a window that is already gone is no error.
  auto it = windows().find(id);
  // Destroying runs onDestroy, which erases the entry and sends "closed".
  if (it != windows().end()) gtk_widget_destroy(it->second->window);
  return nullptr;
}

struct ClearRequest {
  VorlixPluginRegistrar* registrar;
  std::string dataDir;
};

// "dataCleared" is sent even when clearing failed, so the caller always hears back; the request is
// freed afterwards.
void onCleared(GObject* source, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<ClearRequest*>(data);
  GError* error = nullptr;
  if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                &error)) {
    g_message("web_view_window: clearing %s: %s", request->dataDir.c_str(), error->message);
    g_error_free(error);
  }
  vorlix_plugin_registrar_send_event(request->registrar, "dataCleared",
                                     g_variant_new("(s)", request->dataDir.c_str()));
  delete request;
}

GVariant* clearData(VorlixPluginRegistrar* registrar, GVariant* args, GError** error) {
  if (!args || !g_variant_is_of_type(args, G_VARIANT_TYPE("(s)"))) {
    badArguments(error, "(s)");
    return nullptr;
  }
  const gchar* dataDir = nullptr;
  g_variant_get(args, "(&s)", &dataDir);
  WebKitWebsiteDataManager* manager =
      webkit_web_context_get_website_data_manager(contextFor(dataDir));
  // All data types, with a time span of 0, so the data of any age is removed.
  webkit_website_data_manager_clear(manager, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, onCleared,
                                    new ClearRequest{registrar, dataDir});
  return nullptr;
}

}  // namespace

// C linkage and export so that g_module_symbol finds it by the name in the header. Dispatch is by
// method name; any other name gives NOT_IMPLEMENTED.
extern "C" G_MODULE_EXPORT GVariant* web_view_window_webkit_handle_method(
    VorlixPluginRegistrar* registrar, const gchar* method, GVariant* args, GError** error) {
  if (g_strcmp0(method, "open") == 0) return openWindow(registrar, args, error);
  if (g_strcmp0(method, "load") == 0) return load(args, error);
  if (g_strcmp0(method, "close") == 0) return closeWindow(args, error);
  if (g_strcmp0(method, "clearData") == 0) return clearData(registrar, args, error);
  g_set_error(error, VORLIX_PLUGIN_ERROR, VORLIX_PLUGIN_ERROR_NOT_IMPLEMENTED,
              "web_view_window has no method %s", method);
  return nullptr;
}

/*
 * Drives one plug-in browser window per object. open() sends an options dictionary, receives the
 * window's id and subscribes to the shared channel. onEvent then filters the channel's events down
 * to that id before calling the public callbacks. load and close are sent only while _open is
 * true. The destructor unsubscribes before closing, so no callback runs during or after
 * destruction. clearData needs no window and uses a one-shot listener matched by folder.
 */
#include "embed/web_view_window.h"

#include <memory>

#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kChannel = "web_view_window";

}  // namespace

WebViewWindow::WebViewWindow(uint32_t id) : _id(id) {}

std::unique_ptr<WebViewWindow> WebViewWindow::open(const std::string& url, const Options& options,
                                                   std::string* error) {
  GVariantBuilder builder;
  // The options go as an a{sv} dictionary read by key. All six keys are sent on every call, empty
  // strings included.
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "url", g_variant_new_string(url.c_str()));
  g_variant_builder_add(&builder, "{sv}", "title", g_variant_new_string(options.title.c_str()));
  g_variant_builder_add(&builder, "{sv}", "width", g_variant_new_int32(options.width));
  g_variant_builder_add(&builder, "{sv}", "height", g_variant_new_int32(options.height));
  g_variant_builder_add(&builder, "{sv}", "dataDir", g_variant_new_string(options.dataDir.c_str()));
  g_variant_builder_add(&builder, "{sv}", "caFile", g_variant_new_string(options.caFile.c_str()));
  PluginResult result = invokePlugin(kChannel, "open", g_variant_builder_end(&builder));
  // Any answer other than a single uint32 tuple fails. An ok call without a value gets its own
  // message, since result.error is empty then.
  if (!result.ok || !result.value ||
      !g_variant_is_of_type(result.value.get(), G_VARIANT_TYPE("(u)"))) {
    if (error) *error = result.ok ? "the web-view window gave no id" : result.error;
    return nullptr;
  }
  uint32_t id = 0;
  g_variant_get(result.value.get(), "(u)", &id);
  std::unique_ptr<WebViewWindow> window(new WebViewWindow(id));
  // The lambda captures the raw pointer. The listener handle is a member, so the subscription ends
  // when the object is destroyed.
  WebViewWindow* raw = window.get();
  window->_listener = PluginRegistry::instance().listen(
      kChannel, [raw](const std::string& event, GVariant* args) { raw->onEvent(event, args); });
  return window;
}

WebViewWindow::~WebViewWindow() {
  // Unsubscribing first keeps any event the plug-in sends while closing from reaching this object.
  _listener.reset();
  // A closed event has already set _open to false, and then nothing is sent.
  if (_open) invokePlugin(kChannel, "close", g_variant_new("(u)", _id));
}

void WebViewWindow::load(const std::string& url) {
  if (_open) invokePlugin(kChannel, "load", g_variant_new("(us)", _id, url.c_str()));
}

void WebViewWindow::close() {
  // _open stays true here. It changes only when the plug-in's closed event arrives, which also
  // calls onClosed.
  if (_open) invokePlugin(kChannel, "close", g_variant_new("(u)", _id));
}

void WebViewWindow::onEvent(const std::string& event, GVariant* args) {
  // Every event handled here carries the window id, so events without arguments are ignored.
  if (!args) return;
  uint32_t id = 0;
  if (event == "closed" && g_variant_is_of_type(args, G_VARIANT_TYPE("(u)"))) {
    g_variant_get(args, "(u)", &id);
    // Other windows' events share the channel. A repeated closed event for this id is ignored once
    // _open is false.
    if (id != _id || !_open) return;
    _open = false;
    if (onClosed) onClosed();
    return;
  }
  if (event == "loadFailed" && g_variant_is_of_type(args, G_VARIANT_TYPE("(uss)"))) {
    const gchar* url = nullptr;
    const gchar* reason = nullptr;
    g_variant_get(args, "(u&s&s)", &id, &url, &reason);
    if (id == _id && onLoadFailed) onLoadFailed(url, reason);
    return;
  }
  // The remaining events are (us) pairs of id and address; any other shape is dropped.
  if (!g_variant_is_of_type(args, G_VARIANT_TYPE("(us)"))) return;
  const gchar* url = nullptr;
  g_variant_get(args, "(u&s)", &id, &url);
  if (id != _id) return;
  if (event == "urlChanged" && onUrlChanged) onUrlChanged(url);
  if (event == "loadFinished" && onLoadFinished) onLoadFinished(url);
}

bool WebViewWindow::clearData(const std::string& dataDir, std::function<void()> done) {
  // The listener waits for the answer of this folder, then goes.
  auto listener = std::make_shared<PluginListener>();
  // Without done nothing listens, and the shared handle stays empty.
  if (done) {
    *listener = PluginRegistry::instance().listen(
        kChannel, [listener, dataDir, done](const std::string& event, GVariant* args) {
          if (event != "dataCleared" || !args || !g_variant_is_of_type(args, G_VARIANT_TYPE("(s)")))
            return;
          const gchar* cleared = nullptr;
          g_variant_get(args, "(&s)", &cleared);
          // Several clears may be running at once; only the answer for this folder ends this
          // listener.
          if (dataDir != cleared) return;
          auto keep = listener;  // this lambda lives in the listener it resets
          keep->reset();
          done();
        });
  }
  PluginResult result = invokePlugin(kChannel, "clearData", g_variant_new("(s)", dataDir.c_str()));
  // A failed call sends no dataCleared, so the listener is dropped at once. That also frees the
  // lambda, which holds a copy of listener.
  if (!result.ok) listener->reset();
  return result.ok;
}

}  // namespace vorlix

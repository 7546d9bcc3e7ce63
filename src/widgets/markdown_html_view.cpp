/*
 * Shows Markdown either in a WebKitGTK view opened at run time through GModule or, when the
 * library or any needed symbol is missing, in a selectable wrapped label holding the raw text.
 * loadWebKit binds the few functions once, makes one ephemeral context and one settings object
 * shared by every view, and remembers success or failure for later calls. setMarkdown converts to
 * HTML, and setHtml wraps it by documentFor and loads it after arming _allowNextLoad. decidePolicy
 * then lets only that about:blank load and its response through, ignores every other navigation
 * and hands clicked links to onLink. The context menu and key handlers narrow what can be done
 * from inside the view.
 */
#include "widgets/markdown_html_view.h"

#include <gdk/gdkkeysyms.h>
#include <glib-object.h>
#include <gmodule.h>
#include <gtk/gtk.h>

#include "utils/log.h"
#include "utils/markdown.h"
#include "widgets/selectable_text.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "MarkdownHtmlView";
constexpr const char* kLibrary = "libwebkit2gtk-4.1.so.0";
constexpr const char* kBlankDocument = "about:blank";

// The few WebKitGTK calls used here; the library is opened on first use.
// Values of its enumerations (stable in its API):
constexpr int kPolicyNavigationAction = 0;  // WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION
constexpr int kPolicyNewWindowAction = 1;   // WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION
constexpr int kPolicyResponse = 2;          // WEBKIT_POLICY_DECISION_TYPE_RESPONSE
constexpr int kNavigationLinkClicked = 0;   // WEBKIT_NAVIGATION_TYPE_LINK_CLICKED
constexpr int kMenuCopyLink = 4;            // WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD
constexpr int kMenuCopy = 14;               // WEBKIT_CONTEXT_MENU_ACTION_COPY
constexpr int kMenuSelectAll = 18;          // WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL
// WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER, the smallest cache model WebKit offers.
constexpr int kCacheModelDocumentViewer = 0;

// Function pointers filled by bind from the opened library, plus the context and settings made
// once after all of them bound; every view uses the same two objects.
struct WebKitApi {
  GObject* (*webContextNewEphemeral)() = nullptr;
  void (*webContextSetCacheModel)(GObject*, int) = nullptr;
  GObject* (*settingsNew)() = nullptr;
  GType (*webViewGetType)() = nullptr;
  void (*webViewLoadHtml)(GtkWidget*, const char*, const char*) = nullptr;
  gpointer (*navigationDecisionGetAction)(GObject*) = nullptr;
  GObject* (*navigationActionGetRequest)(gpointer) = nullptr;
  int (*navigationActionGetType)(gpointer) = nullptr;
  GObject* (*responseDecisionGetRequest)(GObject*) = nullptr;
  const char* (*uriRequestGetUri)(GObject*) = nullptr;
  void (*policyDecisionIgnore)(GObject*) = nullptr;
  void (*policyDecisionUse)(GObject*) = nullptr;
  GList* (*contextMenuGetItems)(GObject*) = nullptr;
  void (*contextMenuRemove)(GObject*, GObject*) = nullptr;
  int (*contextMenuItemGetStockAction)(GObject*) = nullptr;

  GObject* context = nullptr;
  GObject* settings = nullptr;
};

// Looks name up in the module and stores it in function, whose type F is the pointer type of the
// field; a missing symbol is logged and leaves the field null.
template <class F>
bool bind(GModule* module, const char* name, F& function) {
  gpointer symbol = nullptr;
  if (!g_module_symbol(module, name, &symbol) || !symbol) {
    Log::e(kTag, std::string("WebKit without ") + name);
    return false;
  }
  function = reinterpret_cast<F>(symbol);
  return true;
}

// Sets a property when this WebKit has it.
void setIfPresent(GObject* object, const char* name, const GValue& value) {
  // Looking the property up first avoids the GLib warning g_object_set_property gives for an
  // unknown name, so the list below may name properties that the loaded WebKit lacks.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(object), name)) {
    g_object_set_property(object, name, &value);
  }
}

void setBool(GObject* object, const char* name, bool on) {
  // The GValue is initialised as a boolean and unset afterwards, as GValue requires.
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_BOOLEAN);
  g_value_set_boolean(&value, on);
  setIfPresent(object, name, value);
  g_value_unset(&value);
}

void setEnumByNick(GObject* object, const char* name, const char* nick) {
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name);
  // Silently skips a property that is missing or not an enum, and a nick that the enum does not
  // know.
  if (!spec || !G_IS_PARAM_SPEC_ENUM(spec)) return;
  GEnumClass* enumClass = G_PARAM_SPEC_ENUM(spec)->enum_class;
  if (GEnumValue* entry = g_enum_get_value_by_nick(enumClass, nick)) {
    g_object_set(object, name, entry->value, nullptr);
  }
}

GObject* lockedDownSettings(WebKitApi& api) {
  GObject* settings = api.settingsNew();
  // Turns off scripting, storage, caches, media, plugins and file-URL access; each name goes
  // through setIfPresent, so names this WebKit lacks are skipped.
  for (const char* off : {"enable-javascript",
                          "enable-javascript-markup",
                          "javascript-can-open-windows-automatically",
                          "javascript-can-access-clipboard",
                          "enable-html5-local-storage",
                          "enable-html5-database",
                          "enable-offline-web-application-cache",
                          "enable-page-cache",
                          "enable-developer-extras",
                          "enable-webgl",
                          "enable-webaudio",
                          "enable-media",
                          "enable-media-stream",
                          "enable-mediasource",
                          "enable-encrypted-media",
                          "enable-dns-prefetching",
                          "allow-file-access-from-file-urls",
                          "allow-universal-access-from-file-urls",
                          "allow-top-navigation-to-data-urls",
                          "enable-back-forward-navigation-gestures",
                          "enable-plugins",
                          "enable-java",
                          "enable-fullscreen"}) {
    setBool(settings, off, false);
  }
  setBool(settings, "auto-load-images", true);  // data: images only, see the policy
  // Text needs no GPU; this also keeps it working where there is none.
  setEnumByNick(settings, "hardware-acceleration-policy", "never");
  return settings;
}

WebKitApi* loadWebKit() {
  // The three statics make loading happen once per run: later calls return the first result, a
  // failure included, without trying again.
  static bool tried = false;
  static WebKitApi api;
  static bool loaded = false;
  if (tried) return loaded ? &api : nullptr;
  tried = true;
  GModule* module =
      g_module_open(kLibrary, static_cast<GModuleFlags>(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
  if (!module) {
    Log::w(kTag, std::string("WebKit not loaded: ") + g_module_error());
    return nullptr;
  }
  // The && chain stops at the first missing symbol, so complete is false as soon as one fails and
  // the rest stay unbound.
  const bool complete =
      bind(module, "webkit_web_context_new_ephemeral", api.webContextNewEphemeral) &&
      bind(module, "webkit_web_context_set_cache_model", api.webContextSetCacheModel) &&
      bind(module, "webkit_settings_new", api.settingsNew) &&
      bind(module, "webkit_web_view_get_type", api.webViewGetType) &&
      bind(module, "webkit_web_view_load_html", api.webViewLoadHtml) &&
      bind(module, "webkit_navigation_policy_decision_get_navigation_action",
           api.navigationDecisionGetAction) &&
      bind(module, "webkit_navigation_action_get_request", api.navigationActionGetRequest) &&
      bind(module, "webkit_navigation_action_get_navigation_type", api.navigationActionGetType) &&
      bind(module, "webkit_response_policy_decision_get_request", api.responseDecisionGetRequest) &&
      bind(module, "webkit_uri_request_get_uri", api.uriRequestGetUri) &&
      bind(module, "webkit_policy_decision_ignore", api.policyDecisionIgnore) &&
      bind(module, "webkit_policy_decision_use", api.policyDecisionUse) &&
      bind(module, "webkit_context_menu_get_items", api.contextMenuGetItems) &&
      bind(module, "webkit_context_menu_remove", api.contextMenuRemove) &&
      bind(module, "webkit_context_menu_item_get_stock_action", api.contextMenuItemGetStockAction);
  if (!complete) {
    // On failure the module is closed and loaded stays false, so the partly filled api is never
    // handed out.
    g_module_close(module);
    return nullptr;
  }
  // WebKit keeps threads and callbacks; it stays for the run.
  g_module_make_resident(module);
  // Nothing of what these views show is kept: no cookies, no cache on disk.
  api.context = api.webContextNewEphemeral();
  api.webContextSetCacheModel(api.context, kCacheModelDocumentViewer);
  api.settings = lockedDownSettings(api);
  loaded = true;
  return &api;
}

// Gives an empty string for a null request or URI, which never equals about:blank and so is
// ignored by the policy.
std::string requestUri(WebKitApi& api, GObject* request) {
  const char* uri = request ? api.uriRequestGetUri(request) : nullptr;
  return uri ? uri : "";
}

}  // namespace

struct MarkdownHtmlView::Callbacks {
  // Every branch decides and returns TRUE, so WebKit's default policy never runs for this view.
  static gboolean decidePolicy(GtkWidget*, GObject* decision, int type, gpointer data) {
    auto* self = static_cast<MarkdownHtmlView*>(data);
    // The handler is only connected after loadWebKit succeeded, so this dereference finds the
    // loaded api.
    WebKitApi& api = *loadWebKit();
    if (type == kPolicyNavigationAction || type == kPolicyNewWindowAction) {
      gpointer action = api.navigationDecisionGetAction(decision);
      const std::string uri = requestUri(api, api.navigationActionGetRequest(action));
      Log::d(kTag, "navigation " + std::to_string(type) + ": " + uri);
      // load_html with no base URI navigates to about:blank. The flag lets exactly that one
      // navigation pass and is then cleared, so a later navigation to about:blank, for example
      // from a link, is ignored.
      if (type == kPolicyNavigationAction && self->_allowNextLoad && uri == kBlankDocument) {
        // The document this view was given.
        self->_allowNextLoad = false;
        api.policyDecisionUse(decision);
        return TRUE;
      }
      // Every other navigation is ignored; only those WebKit reports as link clicks reach
      // linkClicked, so redirects or form submissions never call onLink.
      if (api.navigationActionGetType(action) == kNavigationLinkClicked) self->linkClicked(uri);
      api.policyDecisionIgnore(decision);
      return TRUE;
    }
    if (type == kPolicyResponse) {
      const std::string uri = requestUri(api, api.responseDecisionGetRequest(decision));
      Log::d(kTag, "response: " + uri);
      // Only the response for the loaded document is used; any other resource response is refused.
      if (uri == kBlankDocument) {
        api.policyDecisionUse(decision);
      } else {
        api.policyDecisionIgnore(decision);
      }
      return TRUE;
    }
    // Any other decision type is refused as well.
    api.policyDecisionIgnore(decision);
    return TRUE;
  }

  // Leaves copying and selecting; nothing that reloads, navigates, opens or
  // saves.
  static gboolean contextMenu(GtkWidget*, GObject* menu, gpointer, gpointer, gpointer) {
    WebKitApi& api = *loadWebKit();
    // A copy of the list is walked because removing items changes the menu's own list during the
    // loop.
    GList* items = g_list_copy(api.contextMenuGetItems(menu));
    int kept = 0;
    for (GList* it = items; it; it = it->next) {
      auto* item = static_cast<GObject*>(it->data);
      const int action = api.contextMenuItemGetStockAction(item);
      if (action == kMenuCopy || action == kMenuSelectAll || action == kMenuCopyLink) {
        ++kept;
      } else {
        api.contextMenuRemove(menu, item);
      }
    }
    g_list_free(items);
    // Returning TRUE stops WebKit from showing the menu, so a menu with nothing left is not shown
    // at all; otherwise the trimmed menu appears.
    return kept == 0 ? TRUE : FALSE;
  }

  // The web view keeps the keys it gets; the ones that leave the screen
  // elsewhere (Alt+Left, Escape) leave it from inside the view too.
  static gboolean keyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* self = static_cast<MarkdownHtmlView*>(data);
    // Alt is tested as a modifier bit, so other modifiers held with it still count; without an
    // onLeave handler the key goes on to the web view.
    const bool back = (event->state & GDK_MOD1_MASK) && event->keyval == GDK_KEY_Left;
    if ((back || event->keyval == GDK_KEY_Escape) && self->onLeave) {
      self->onLeave();
      return TRUE;
    }
    return FALSE;
  }
};

MarkdownHtmlView::MarkdownHtmlView() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  get_style_context()->add_class("markdown-view");
  set_vexpand(true);
  if (WebKitApi* api = loadWebKit()) {
    // Each view gets the shared context and settings at creation; web-context can only be set at
    // construction.
    _webView = GTK_WIDGET(g_object_new(api->webViewGetType(), "web-context", api->context,
                                       "settings", api->settings, nullptr));
    // Each handler gets this as its data; the destructor disconnects them by that data.
    g_signal_connect(_webView, "decide-policy", G_CALLBACK(&Callbacks::decidePolicy), this);
    g_signal_connect(_webView, "context-menu", G_CALLBACK(&Callbacks::contextMenu), this);
    g_signal_connect(_webView, "key-press-event", G_CALLBACK(&Callbacks::keyPress), this);
    gtk_widget_set_vexpand(_webView, TRUE);
    gtk_widget_set_hexpand(_webView, TRUE);
    // The web view is a plain GtkWidget, so it is packed through the C API; packing sinks its
    // floating reference, and the box then holds it.
    gtk_box_pack_start(GTK_BOX(gobj()), _webView, TRUE, TRUE, 0);
    gtk_widget_show(_webView);
    // The fallback widgets stay unpacked in this case.
    return;
  }
  // Fallback: the raw text in a selectable, wrapping label that scrolls only vertically.
  makeSelectableText(_fallback);
  _fallback.set_line_wrap(true);
  _fallback.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  _fallback.set_xalign(0);
  _fallback.set_yalign(0);
  _fallback.set_margin_start(8);
  _fallback.set_margin_end(8);
  _fallback.set_margin_top(8);
  _fallback.set_margin_bottom(8);
  // There is no horizontal scrolling, so the label wraps to the available width.
  _fallbackScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  _fallbackScroll.add(_fallback);
  _fallbackScroll.set_vexpand(true);
  pack_start(_fallbackScroll, Gtk::PACK_EXPAND_WIDGET);
  _fallbackScroll.show_all();
}

MarkdownHtmlView::~MarkdownHtmlView() {
  // Disconnecting by data drops every handler that points at this object, so a signal emitted
  // while the web view is torn down afterwards does not reach it.
  if (_webView) g_signal_handlers_disconnect_by_data(_webView, this);
}

bool MarkdownHtmlView::webKitAvailable() { return loadWebKit() != nullptr; }

std::string MarkdownHtmlView::documentFor(const std::string& htmlFragment) {
  // The meta policy blocks every load except inline styles and data: images and fonts, and forbids
  // form submission and a base element; overflow-wrap breaks long words, so no horizontal
  // scrolling is needed.
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
         "style-src 'unsafe-inline'; img-src data:; font-src data:; form-action 'none'; "
         "base-uri 'none'\">\n"
         "<style>\n"
         "html { background: transparent; }\n"
         "body { margin: 8px; font-family: Roboto, 'Noto Sans', sans-serif; font-size: 14pt;"
         " line-height: 1.45; color: #1d1d1f; overflow-wrap: anywhere; }\n"
         "h1, h2, h3 { font-weight: 500; line-height: 1.25; }\n"
         ".h1 { color: red; }\n"
         "a { color: #0b2ebf; }\n"
         "img { max-width: 100%; }\n"
         "pre { white-space: pre-wrap; background: #f3f3f3; padding: 8px; border-radius: 4px; }\n"
         "code { font-family: 'Roboto Mono', monospace; }\n"
         "blockquote { margin-left: 0; padding-left: 12px; border-left: 3px solid #d0d0d0;"
         " color: #555; }\n"
         "table { border-collapse: collapse; } td, th { border: 1px solid #d0d0d0;"
         " padding: 4px 8px; }\n"
         "</style></head><body>\n" +
         htmlFragment + "</body></html>\n";
}

void MarkdownHtmlView::setSpokenName(const std::string& name) {
  // Names whichever widget is shown: the web view when WebKit loaded, otherwise the fallback
  // label.
  AtkObject* accessible =
      gtk_widget_get_accessible(_webView ? _webView : GTK_WIDGET(_fallback.gobj()));
  atk_object_set_name(accessible, name.c_str());
}

void MarkdownHtmlView::setTabStop(bool tabStop) {
  // Without WebKit this does nothing.
  if (_webView) gtk_widget_set_can_focus(_webView, tabStop ? TRUE : FALSE);
}

void MarkdownHtmlView::setMarkdown(const std::string& markdown) {
  // Skips an unchanged text; in the fallback, an empty label is refilled even then.
  if (markdown == _markdown && (_webView || !_fallback.get_text().empty())) return;
  _markdown = markdown;
  // The rendered document does not reach the accessibility tree from the
  // web process: the view carries the text itself.
  if (_webView) atk_object_set_description(gtk_widget_get_accessible(_webView), markdown.c_str());
  if (_webView) {
    // markdownToHtml makes the fragment; setHtml arms the load flag and wraps the fragment in the
    // full document.
    setHtml(markdownToHtml(markdown));
  } else {
    _fallback.set_text(markdown);
  }
}

void MarkdownHtmlView::setHtml(const std::string& html) {
  if (!_webView) {
    // Without WebKit the HTML is shown as plain text.
    _fallback.set_text(html);
    return;
  }
  // Set before the load, so the policy handler finds it armed when the about:blank navigation
  // arrives.
  _allowNextLoad = true;
  loadWebKit()->webViewLoadHtml(_webView, documentFor(html).c_str(), nullptr);
}

void MarkdownHtmlView::linkClicked(const std::string& url) {
  Log::d(kTag, "link clicked: " + url);
  // A copy of onLink is called, so the handler may reassign onLink while it runs; an empty
  // function does nothing.
  if (auto open = onLink) open(url);
}

}  // namespace vorlix

#pragma once
// Separate browser windows (WebKitGTK), for logins on other sites. Channel
// "web_view_window":
//   open      (a{sv}: "url" s, "title" s, "width" i, "height" i, "dataDir" s) -> (u id)
//             dataDir is the window's own folder for cookies and storage;
//             without it nothing is stored
//   load      (u id, s url) -> ()
//   close     (u id) -> ()
//   clearData (s dataDir) -> ()     then the event "dataCleared" (s dataDir)
// Events: "urlChanged" (u id, s url), "loadFinished" (u id, s url),
// "closed" (u id) whenever a window goes, by the person or by close.
//
// WebKit is large: this library does not link it. The first call loads the
// library beside it that does.

#include "embed/vorlix_plugin.h"

G_BEGIN_DECLS

void web_view_window_register_with_registrar(VorlixPluginRegistrar* registrar);

// Exported by the WebKit half: answers every method of the channel.
typedef GVariant* (*WebViewWindowHandler)(VorlixPluginRegistrar* registrar, const gchar* method,
                                          GVariant* args, GError** error);
#define WEB_VIEW_WINDOW_WEBKIT_LIBRARY "libweb_view_window_webkit.so"
#define WEB_VIEW_WINDOW_WEBKIT_SYMBOL "web_view_window_webkit_handle_method"

G_END_DECLS

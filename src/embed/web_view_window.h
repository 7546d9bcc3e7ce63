#pragma once
// A separate browser window, opened through the "web_view_window" plug-in:
// for logins at sites the application does not control. The window reports
// the addresses it shows and its closing; its cookies and storage live in a
// folder of its own, which clearData() empties.

#include <functional>
#include <memory>
#include <string>

#include "embed/plugin_registry.h"

namespace vorlix {

class WebViewWindow {
 public:
  struct Options {
    std::string title{};
    int width = 1024;
    int height = 1024;
    std::string dataDir{};  // empty: nothing is kept
    // Extra CA certificates (PEM) trusted for a page's host when the system
    // store refuses its certificate; empty: only the system store.
    std::string caFile{};
  };

  // Opens a window on the address; nullptr and the error when it cannot.
  static std::unique_ptr<WebViewWindow> open(const std::string& url, const Options& options,
                                             std::string* error = nullptr);
  // Closes the window when it is still open; no callback runs after this.
  ~WebViewWindow();
  WebViewWindow(const WebViewWindow&) = delete;
  WebViewWindow& operator=(const WebViewWindow&) = delete;

  void load(const std::string& url);
  void close();
  [[nodiscard]] bool isOpen() const { return _open; }

  std::function<void(const std::string& url)> onUrlChanged;
  std::function<void(const std::string& url)> onLoadFinished;
  // A page could not be loaded (network, or a certificate that does not
  // verify); the window shows nothing of it.
  std::function<void(const std::string& url, const std::string& reason)> onLoadFailed;
  // The window went, closed by the person or by close().
  std::function<void()> onClosed;

  // Deletes the cookies, storage and cache kept in the folder; done runs
  // when that has happened.
  static bool clearData(const std::string& dataDir, std::function<void()> done = {});

 private:
  explicit WebViewWindow(uint32_t id);
  void onEvent(const std::string& event, GVariant* args);

  uint32_t _id;
  bool _open = true;
  PluginListener _listener;
};

}  // namespace vorlix

#include "ui/key_manager/login_window.h"

#include <glib.h>

#include <filesystem>

#include "async/timer.h"
#include "embed/web_view_window.h"
#include "utils/log.h"
#include "utils/settings.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "LoginWindow";

LoginWindow::Factory& testFactory() {
  static LoginWindow::Factory factory;
  return factory;
}

// A folder of its own for the window's cookies and storage, emptied when the
// window closes, so that no login outlives the verification.
std::string dataFolder() {
  const char* cache = g_get_user_cache_dir();
  return (std::filesystem::path(cache ? cache : "/tmp") / "vorlix" / "key-manager-login").string();
}

class WebLoginWindow : public LoginWindow {
 public:
  bool load(const std::string& url, std::string* error) override {
    if (_window && _window->isOpen()) {
      _window->load(url);
      return true;
    }
    WebViewWindow::Options options;
    options.title = kTitle;
    options.width = kSize;
    options.height = kSize;
    options.dataDir = dataFolder();
    options.caFile = Settings::current().caFile;
    std::string reason;
    _window = WebViewWindow::open(url, options, &reason);
    if (!_window) {
      Log::w(kTag, "the login window could not be opened: " + reason);
      if (error) *error = reason;
      return false;
    }
    _window->onLoadFailed = [this](const std::string& failed, const std::string& reason) {
      Log::w(kTag, "loading " + failed + " failed: " + reason);
      if (onLoadFailed) onLoadFailed(reason);
    };
    _window->onClosed = [this] {
      // The window object stays until the next load or close: this runs
      // inside its own event.
      const bool byHand = !_closing;
      (void)WebViewWindow::clearData(dataFolder());
      // Told from the main loop: the listener may drop this window, which
      // must not happen inside the window's own event.
      if (byHand)
        _notify.start(std::chrono::milliseconds(0), [this] {
          if (onClosed) onClosed();
        });
    };
    return true;
  }

  void close() override {
    _closing = true;
    if (_window) _window->close();
    _window.reset();
    (void)WebViewWindow::clearData(dataFolder());
    _closing = false;
  }

  ~WebLoginWindow() override {
    if (_window) close();
  }

 private:
  std::unique_ptr<WebViewWindow> _window;
  bool _closing = false;
  Timer _notify;
};

}  // namespace

std::unique_ptr<LoginWindow> LoginWindow::create() {
  if (testFactory()) return testFactory()();
  return std::make_unique<WebLoginWindow>();
}

void LoginWindow::setFactoryForTesting(Factory factory) { testFactory() = std::move(factory); }

}  // namespace vorlix

#pragma once
// The window in which a person logs in at a key manager. The program opens a
// web-view window; tests put a scripted stand-in in its place.

#include <functional>
#include <memory>
#include <string>

namespace vorlix {

class LoginWindow {
 public:
  static constexpr const char* kTitle = "Registrierung";
  static constexpr int kSize = 1024;

  virtual ~LoginWindow() = default;
  // Shows the address in the window; false, with the reason in *error when
  // there is one, when no window could be opened to show it.
  [[nodiscard]] virtual bool load(const std::string& url, std::string* error) = 0;
  // Closes the window and deletes what its pages stored.
  virtual void close() = 0;

  // The person closed the window.
  std::function<void()> onClosed;
  // A page could not be loaded (network or certificate); the text says why.
  std::function<void(const std::string& error)> onLoadFailed;

  using Factory = std::function<std::unique_ptr<LoginWindow>()>;
  // A new window; nullptr when none can be opened.
  [[nodiscard]] static std::unique_ptr<LoginWindow> create();
  // Tests replace the window; an empty factory restores the web-view window.
  static void setFactoryForTesting(Factory factory);
};

}  // namespace vorlix

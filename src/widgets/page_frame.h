#pragma once
// The frame most screens share: the title bar on top, the scrolling body with
// the screen margins, the loading cover over the body while the screen waits
// for a server, and the panel with the last exchange's error. The page
// creates it first (it packs itself into the page), fills content() and
// hands it the busy flag and a new error on every redraw
// (Page::showResponse).

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

#include "widgets/loader.h"
#include "widgets/my_app_bar.h"
#include "widgets/scroll_body.h"
#include "widgets/server_error_message.h"

namespace vorlix {

struct PageFrameOptions {
  // Where the error panel goes.
  enum class ErrorPlace {
    none,       // the screen shows its errors itself
    below,      // under the body, at the bottom of the window
    aboveBody,  // between the title bar and the body
    bodyTop,    // first in the scrolling body
    footer,     // first in the footer
  };

  std::string title{};
  std::function<void()> onBack{};
  // The scroll position is remembered under this key for the run ("": not).
  std::string scrollKey{};
  // Between the body's children.
  int spacing = 4;
  int marginBottom = 24;
  // The loading cover over the body (and the footer).
  bool busyCover = true;
  ErrorPlace error = ErrorPlace::below;
  // A fixed row under the scrolling body, inside the loading cover.
  bool footer = false;
};

class PageFrame {
 public:
  PageFrame(Gtk::Box& page, PageFrameOptions options);

  [[nodiscard]] MyAppBar& appBar() { return _appBar; }
  [[nodiscard]] ScrollBody& scroll() { return _scroll; }
  // The scrolling column the page fills.
  [[nodiscard]] Gtk::Box& content() { return _scroll.content(); }
  // Only with PageFrameOptions::footer.
  [[nodiscard]] Gtk::Box& footer() { return *_footer; }
  // Puts a widget above the body and its loading cover (only with busyCover).
  void addOverlay(Gtk::Widget& widget);

  // The loading cover while the screen waits for a server.
  void setBusy(bool busy);
  // Shows an error in the panel (nothing with ErrorPlace::none).
  void showError(const std::string& message, std::string clipboardText);
  [[nodiscard]] const ServerErrorMessage& errorPanel() const { return _error; }

 private:
  MyAppBar _appBar;
  ScrollBody _scroll;
  std::optional<Gtk::Box> _column;
  std::optional<Gtk::Box> _footer;
  std::optional<LoaderBox> _loader;
  ServerErrorMessage _error;
  PageFrameOptions::ErrorPlace _errorPlace;
};

}  // namespace vorlix

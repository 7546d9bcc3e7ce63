#pragma once
// Everything a controller may ask of the window. The GTK layer implements it;
// tests use a scripted stand-in that answers dialogs and records navigation.
// Dialogs and file choosers never run a nested main loop: each returns a task
// that completes when the person answers.

#include <any>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "async/task.h"
#include "ui/screen_controller.h"

namespace vorlix {

struct CalendarDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  bool operator==(const CalendarDate& other) const = default;
  auto operator<=>(const CalendarDate& other) const = default;
};

// The days a date picker offers; an open end offers every day on that side.
struct DateRange {
  std::optional<CalendarDate> first;
  std::optional<CalendarDate> last;
  bool operator==(const DateRange& other) const = default;

  [[nodiscard]] bool contains(const CalendarDate& day) const {
    return (!first || *first <= day) && (!last || day <= *last);
  }
  // The day itself when inside, else the nearest end.
  [[nodiscard]] CalendarDate clamp(const CalendarDate& day) const {
    if (first && day < *first) return *first;
    if (last && *last < day) return *last;
    return day;
  }
};

struct TimeOfDay {
  int hour = 0;  // 0..23
  int minute = 0;
  bool operator==(const TimeOfDay& other) const = default;
};

struct OkCancelDialog {
  std::string title;
  std::string message;
  std::string okLabel = "OK";
  std::string cancelLabel = "Abbrechen";
  bool destructive = false;  // the confirming button is marked as destructive
  // Whether Escape or closing the dialog answers it (as the cancel button);
  // a question that must be answered by one of its buttons sets false.
  bool dismissible = true;
};

struct TextInputDialog {
  std::string title;
  std::string message;
  std::string initialText;
  std::string okLabel = "OK";
  std::string cancelLabel = "Abbrechen";
  // More than one: a field for pasted text of several lines, this many shown
  // at once; Enter starts a new line, Ctrl+Enter confirms.
  int visibleLines = 1;
};

class Window {
 public:
  virtual ~Window() = default;

  // Draws the screen of this controller again, when it is shown.
  virtual void redraw(ScreenController& screen) = 0;
  // Whether the screen of this controller is the one on top, the one the
  // person looks at.
  [[nodiscard]] virtual bool isTop(const ScreenController& screen) const = 0;

  // Shows a new screen on top; completes with the result it was closed with
  // (empty when the person went back).
  virtual Task<std::any> open(std::shared_ptr<ScreenController> screen) = 0;
  // Shows a new screen in place of the given one, which leaves the history
  // without a result; completes when the new screen closes. `current` is
  // used only before the call returns (implementations are no coroutines
  // over it).
  virtual Task<std::any> replace(ScreenController& current,
                                 std::shared_ptr<ScreenController> screen) = 0;
  // Closes the screen with a result for whoever opened it.
  virtual void close(ScreenController& screen, std::any result = {}) = 0;
  // Closes every screen above the home screen.
  virtual void backToHome() = 0;

  // A notice with one button, "OK" unless the screen names it otherwise.
  virtual Task<void> showOk(std::string title, std::string message,
                            std::string okLabel = "OK") = 0;
  virtual Task<bool> showOkCancel(OkCancelDialog dialog) = 0;
  virtual Task<std::optional<std::string>> showTextInput(TextInputDialog dialog) = 0;
  // A day within the range; an initial day outside it starts at the
  // nearest day inside. Empty when the person cancels.
  virtual Task<std::optional<CalendarDate>> pickDate(std::optional<CalendarDate> initial,
                                                     DateRange range = {}) = 0;
  virtual Task<std::optional<TimeOfDay>> pickTime(std::optional<TimeOfDay> initial) = 0;

  // A transient message at the bottom of the window (a snack bar).
  virtual void showMessage(std::string text, std::chrono::milliseconds duration) = 0;

  // The system's file dialogs; empty when the person cancels.
  virtual Task<std::optional<std::filesystem::path>> chooseFileToOpen(std::string title,
                                                                      std::string extension) = 0;
  virtual Task<std::optional<std::filesystem::path>> chooseFileToSave(
      std::string proposedName, std::filesystem::path startFolder) = 0;

  virtual void copyToClipboard(std::string text) = 0;
  // The text on the system clipboard; empty when it holds no text.
  virtual Task<std::optional<std::string>> readClipboardText() = 0;
  // Opens the URL with the system's default handler; false when it cannot.
  virtual bool openUrl(std::string url) = 0;
};

}  // namespace vorlix

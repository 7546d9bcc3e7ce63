#pragma once
// A window for flow tests: it records every screen opened, every redraw and
// message, answers dialogs from queues the test fills, and lets the test
// drive each newly opened screen from a callback.

#include <deque>
#include <functional>
#include <map>
#include <typeindex>
#include <vector>

#include "async/completion.h"
#include "ui/window.h"

namespace vorlix::test {

class ScriptedWindow : public Window {
 public:
  // Called with every screen right after it was opened (and attached); the
  // test may drive it there or later. Its first frame is reported too.
  std::function<void(std::shared_ptr<ScreenController>)> onOpen;

  std::deque<bool> okCancelAnswers;  // empty: cancel
  std::deque<std::optional<std::string>> textInputAnswers;
  std::vector<TextInputDialog> textInputDialogs;  // every text input asked
  std::deque<std::optional<CalendarDate>> dateAnswers;
  std::deque<std::optional<TimeOfDay>> timeAnswers;
  std::deque<std::optional<std::filesystem::path>> openFileAnswers;
  std::deque<std::optional<std::filesystem::path>> saveFileAnswers;

  std::vector<std::string> okDialogs;  // "title: message"
  std::vector<OkCancelDialog> okCancelDialogs;
  std::vector<DateRange> dateRanges;  // of every date picker shown
  std::vector<std::optional<CalendarDate>> dateInitials;
  std::vector<std::string> messages;
  std::vector<std::string> clipboard;
  std::vector<std::string> openedUrls;
  std::vector<std::string> proposedSaveNames;
  std::map<const ScreenController*, int> redraws;

  // The screens shown, bottom first.
  [[nodiscard]] const std::vector<std::shared_ptr<ScreenController>>& stack() const {
    return _stack;
  }
  [[nodiscard]] std::shared_ptr<ScreenController> top() const {
    return _stack.empty() ? nullptr : _stack.back();
  }
  // The controller class of every screen opened so far, in order. Only the
  // class: the window keeps no screen that was closed.
  std::vector<std::type_index> openedScreens;

  // Shows the first screen (the home screen) without waiting for it.
  void showRoot(std::shared_ptr<ScreenController> screen);
  // The back action on the top screen.
  void goBack();

  void redraw(ScreenController& screen) override;
  [[nodiscard]] bool isTop(const ScreenController& screen) const override {
    return !_stack.empty() && _stack.back().get() == &screen;
  }
  Task<std::any> open(std::shared_ptr<ScreenController> screen) override;
  Task<std::any> replace(ScreenController& current,
                         std::shared_ptr<ScreenController> screen) override;
  void close(ScreenController& screen, std::any result) override;
  void backToHome() override;
  Task<void> showOk(std::string title, std::string message, std::string okLabel) override;
  // The button label of each notice, in order.
  std::vector<std::string> okLabels;
  Task<bool> showOkCancel(OkCancelDialog dialog) override;
  Task<std::optional<std::string>> showTextInput(TextInputDialog dialog) override;
  Task<std::optional<CalendarDate>> pickDate(std::optional<CalendarDate> initial,
                                             DateRange range = {}) override;
  Task<std::optional<TimeOfDay>> pickTime(std::optional<TimeOfDay> initial) override;
  void showMessage(std::string text, std::chrono::milliseconds duration) override;
  Task<std::optional<std::filesystem::path>> chooseFileToOpen(std::string title,
                                                              std::string extension) override;
  Task<std::optional<std::filesystem::path>> chooseFileToSave(
      std::string proposedName, std::filesystem::path startFolder) override;
  void copyToClipboard(std::string text) override;
  // The text copied last, as the system clipboard would hold it.
  Task<std::optional<std::string>> readClipboardText() override;
  bool openUrl(std::string url) override;

 private:
  void push(std::shared_ptr<ScreenController> screen, Completion<std::any> done);
  std::vector<std::shared_ptr<ScreenController>> _stack;
  std::map<const ScreenController*, Completion<std::any>> _pending;
};

}  // namespace vorlix::test

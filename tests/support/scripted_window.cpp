/*
 * Keeps a stack of shown screens plus, for each opened screen, a Completion keyed by its address.
 * open pushes a screen and awaits its Completion. close, goBack, backToHome and replace remove
 * screens and complete that Completion, which hands the opener its result. Dialogs, pickers and
 * file choosers record what was asked. Their answers come from the front of the test's queues,
 * with cancel or empty when a queue runs dry.
 */
#include "support/scripted_window.h"

#include <algorithm>
#include <optional>

namespace vorlix::test {
namespace {

template <class T>
T takeFront(std::deque<T>& queue, T fallback) {
  // An unscripted dialog gets the fallback, so it behaves as cancelled.
  if (queue.empty()) return fallback;
  T value = std::move(queue.front());
  queue.pop_front();
  return value;
}

}  // namespace

void ScriptedWindow::push(std::shared_ptr<ScreenController> screen, Completion<std::any> done) {
  // Attached before onFirstFrame and onOpen, and entered in _pending first. So a test that closes
  // the screen inside onOpen still completes its opener.
  screen->attach(this);
  _stack.push_back(screen);
  _pending.emplace(screen.get(), done);
  openedScreens.emplace_back(typeid(*screen));
  screen->onFirstFrame();
  if (onOpen) onOpen(screen);
}

void ScriptedWindow::showRoot(std::shared_ptr<ScreenController> screen) {
  // Nothing awaits the root's Completion.
  push(std::move(screen), Completion<std::any>());
}

void ScriptedWindow::goBack() {
  // The root is never popped, and the screen may refuse through onWillPop. A pop gives an empty
  // result.
  if (_stack.size() > 1 && _stack.back()->onWillPop()) close(*_stack.back(), std::any());
}

void ScriptedWindow::redraw(ScreenController& screen) { ++redraws[&screen]; }

Task<std::any> ScriptedWindow::open(std::shared_ptr<ScreenController> screen) {
  Completion<std::any> done;
  push(std::move(screen), done);
  co_return co_await done;
}

// Not a coroutine: `current` is used only before the new screen is shown.
Task<std::any> ScriptedWindow::replace(ScreenController& current,
                                       std::shared_ptr<ScreenController> screen) {
  auto it = std::find_if(_stack.begin(), _stack.end(),
                         [&](const auto& shown) { return shown.get() == &current; });
  std::optional<Completion<std::any>> openerWaits;
  // A screen not on the stack is left alone, but the new screen still opens.
  if (it != _stack.end()) {
    current.detach();
    if (auto pending = _pending.find(&current); pending != _pending.end()) {
      openerWaits = pending->second;
      _pending.erase(pending);
    }
    _stack.erase(it);
  }
  // The new screen is on the stack before the replaced screen's opener is completed.
  Task<std::any> shown = open(std::move(screen));
  // Like the real window: whoever opened the replaced screen learns that it
  // is gone, without a result.
  if (openerWaits) openerWaits->complete(std::any());
  return shown;
}

void ScriptedWindow::close(ScreenController& screen, std::any result) {
  auto it = std::find_if(_stack.begin(), _stack.end(),
                         [&](const auto& shown) { return shown.get() == &screen; });
  if (it == _stack.end()) return;
  // This copy keeps the screen alive through detach and erase, even if the stack held the last
  // owner.
  auto keep = *it;
  screen.detach();
  _stack.erase(it);
  auto pending = _pending.find(&screen);
  if (pending != _pending.end()) {
    auto done = pending->second;
    // Erased before completing, so anything that runs on completion sees the window already
    // updated.
    _pending.erase(pending);
    done.complete(std::move(result));
  }
}

void ScriptedWindow::backToHome() {
  while (_stack.size() > 1) close(*_stack.back(), std::any());
}

Task<void> ScriptedWindow::showOk(std::string title, std::string message,
                                  std::string okLabel) {
  okDialogs.push_back(title + ": " + message);
  okLabels.push_back(std::move(okLabel));
  co_return;
}

Task<bool> ScriptedWindow::showOkCancel(OkCancelDialog dialog) {
  okCancelDialogs.push_back(dialog);
  co_return takeFront(okCancelAnswers, false);
}

Task<std::optional<std::string>> ScriptedWindow::showTextInput(TextInputDialog dialog) {
  textInputDialogs.push_back(std::move(dialog));
  co_return takeFront(textInputAnswers, std::optional<std::string>());
}

Task<std::optional<CalendarDate>> ScriptedWindow::pickDate(std::optional<CalendarDate> initial,
                                                           DateRange range) {
  dateInitials.push_back(initial);
  dateRanges.push_back(range);
  co_return takeFront(dateAnswers, std::optional<CalendarDate>());
}

// The initial time is not recorded.
Task<std::optional<TimeOfDay>> ScriptedWindow::pickTime(std::optional<TimeOfDay>) {
  co_return takeFront(timeAnswers, std::optional<TimeOfDay>());
}

void ScriptedWindow::showMessage(std::string text, std::chrono::milliseconds) {
  messages.push_back(std::move(text));
}

Task<std::optional<std::filesystem::path>> ScriptedWindow::chooseFileToOpen(std::string,
                                                                            std::string) {
  co_return takeFront(openFileAnswers, std::optional<std::filesystem::path>());
}

Task<std::optional<std::filesystem::path>> ScriptedWindow::chooseFileToSave(
    std::string proposedName, std::filesystem::path) {
  proposedSaveNames.push_back(proposedName);
  co_return takeFront(saveFileAnswers, std::optional<std::filesystem::path>());
}

void ScriptedWindow::copyToClipboard(std::string text) { clipboard.push_back(std::move(text)); }

Task<std::optional<std::string>> ScriptedWindow::readClipboardText() {
  // No copy yet gives nullopt; otherwise the latest copy.
  if (clipboard.empty()) co_return std::nullopt;
  co_return clipboard.back();
}

bool ScriptedWindow::openUrl(std::string url) {
  openedUrls.push_back(std::move(url));
  // Every URL is recorded and reported as opened.
  return true;
}

}  // namespace vorlix::test

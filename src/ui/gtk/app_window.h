#pragma once
// The window of the application: a stack of pages, one per open screen, with
// the home screen at the bottom, and the snack bar; the dialogs and file
// choosers are WindowDialogs. It implements the Window interface of the
// controllers.

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/revealer.h>
#include <gtkmm/stack.h>

#include <memory>
#include <vector>

#include "async/completion.h"
#include "async/timer.h"
#include "ui/gtk/page.h"
#include "ui/gtk/screen_focus.h"
#include "ui/gtk/window_dialogs.h"
#include "ui/window.h"

namespace vorlix {

class AppWindow : public Gtk::Overlay, public Window {
 public:
  AppWindow();
  ~AppWindow() override;

  // Shows the start screen; the window keeps it at the bottom for the run.
  void showRoot(std::shared_ptr<ScreenController> screen);
  // The back action on the top screen.
  void goBack();
  [[nodiscard]] size_t depth() const { return _entries.size(); }

  void redraw(ScreenController& screen) override;
  [[nodiscard]] bool isTop(const ScreenController& screen) const override;
  Task<std::any> open(std::shared_ptr<ScreenController> screen) override;
  Task<std::any> replace(ScreenController& current,
                         std::shared_ptr<ScreenController> screen) override;
  void close(ScreenController& screen, std::any result) override;
  void backToHome() override;

  Task<void> showOk(std::string title, std::string message, std::string okLabel) override;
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
  Task<std::optional<std::string>> readClipboardText() override;
  bool openUrl(std::string url) override;

 protected:
  // Tab and the arrow keys lead into the shown page; a focusable container
  // would otherwise take the focus back from its children.
  bool on_focus(Gtk::DirectionType direction) override;

 private:
  struct Entry {
    std::shared_ptr<ScreenController> controller;
    std::unique_ptr<Page> page;
    Completion<std::any> done;
    bool dirty = false;
    sigc::connection firstDraw;
    // The control that had the focus when a screen opened above this one.
    WeakWidget returnFocus;
  };

  void push(std::shared_ptr<ScreenController> screen, Completion<std::any> done);
  // Takes the screen out of the history; its page goes on the next idle.
  std::unique_ptr<Entry> takeOut(ScreenController& screen);
  void retire(std::unique_ptr<Entry> entry);
  Entry* find(const ScreenController& screen);
  void scheduleRedraw();
  bool redrawDirty();
  void showTop();
  bool onFirstDraw(Entry* entry);
  void markStartupWhenReady(Page& page);
  void stopStartupMark();

  Gtk::Window* toplevel();

  WindowDialogs _dialogs;
  ScreenFocus _focus;
  Gtk::Stack _stack;
  Gtk::Revealer _snackRevealer;
  Gtk::Box _snackBox;
  Gtk::Label _snackLabel;
  Timer _snackTimer;

  std::vector<std::unique_ptr<Entry>> _entries;
  std::vector<std::unique_ptr<Entry>> _retired;
  sigc::connection _redrawIdle;
  sigc::connection _retireIdle;
  sigc::connection _startupMark;
  unsigned _pageCounter = 0;
  bool _startupMarked = false;
};

}  // namespace vorlix

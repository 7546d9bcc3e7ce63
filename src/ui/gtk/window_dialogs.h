#pragma once
// The dialogs of the window: OK, OK/cancel, text input, date and time, and
// the system's file choosers. None runs a nested main loop: each is shown,
// and its answer completes the task that waits for it. A dialog is kept
// until its answer came and deleted on the next idle.

#include <gtkmm/filechoosernative.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/window.h"

namespace vorlix {

class WindowDialogs : public sigc::trackable {
 public:
  // `parent` gives the window the dialogs belong to, or nullptr.
  explicit WindowDialogs(std::function<Gtk::Window*()> parent);
  ~WindowDialogs();

  Task<void> showOk(std::string title, std::string message, std::string okLabel);
  Task<bool> showOkCancel(OkCancelDialog dialog);
  Task<std::optional<std::string>> showTextInput(TextInputDialog dialog);
  Task<std::optional<CalendarDate>> pickDate(std::optional<CalendarDate> initial, DateRange range);
  Task<std::optional<TimeOfDay>> pickTime(std::optional<TimeOfDay> initial);

  Task<std::optional<std::filesystem::path>> chooseFileToOpen(std::string title,
                                                              std::string extension);
  Task<std::optional<std::filesystem::path>> chooseFileToSave(std::string proposedName,
                                                              std::filesystem::path startFolder);

 private:
  Task<std::optional<std::filesystem::path>> runChooser(
      Glib::RefPtr<Gtk::FileChooserNative> chooser);
  template <class D>
  D* keepDialog(std::unique_ptr<D> dialog);
  void dropDialog(Gtk::Widget* dialog);
  void forget(const void* kept);

  std::function<Gtk::Window*()> _parent;
  std::vector<std::unique_ptr<Gtk::Widget>> _dialogs;
  std::vector<Glib::RefPtr<Glib::Object>> _choosers;
};

}  // namespace vorlix

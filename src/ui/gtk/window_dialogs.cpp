/*
 * Builds the window's modal dialogs and file choosers and turns each answer into an awaitable
 * result. Every dialog method makes its dialog and hands it to keepDialog, which owns it in
 * _dialogs and sets it transient and modal over the window. The method then connects a response
 * handler that completes a Completion, presents the dialog and co_awaits that completion. The
 * handler calls dropDialog, which hides the dialog at once and frees it through forget on the next
 * idle. File choosers take the same path through runChooser and _choosers, and when the test
 * variable is set the file methods answer without any chooser.
 */
#include "ui/gtk/window_dialogs.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/filefilter.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/textview.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "async/completion.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "WindowDialogs";
// Cancel label of the date, time and file dialogs; the other dialogs take theirs from the request.
constexpr const char* kCancel = "Abbrechen";

// A screen reader names a dialog by its title, not by its kind ("Question"),
// and reads the message with it.
void nameDialog(Gtk::Window& dialog, const std::string& title, const std::string& message) {
  dialog.set_title(title);
  auto accessible = dialog.get_accessible();
  // With an empty title the message becomes the name and no description is set, so it is not read
  // twice; with both, the title names the dialog and the message describes it.
  accessible->set_name(title.empty() ? message : title);
  if (!title.empty()) accessible->set_description(message);
}

class TextDialog : public Gtk::Dialog {
 public:
  // The second argument makes the dialog modal.
  explicit TextDialog(const TextInputDialog& request) : Gtk::Dialog(request.title, true) {
    auto* area = get_content_area();
    area->set_spacing(12);
    area->set_border_width(12);
    _message.set_text(request.message);
    _message.set_line_wrap(true);
    _message.set_xalign(0);
    if (!request.message.empty()) area->pack_start(_message, Gtk::PACK_SHRINK);
    // The field is what the message asks for.
    const std::string fieldName = request.message.empty() ? request.title : request.message;
    // More than one visible line selects the multi-line text view; zero or one gives a single-line
    // entry.
    if (request.visibleLines > 1) {
      packTextView(request, fieldName);
    } else {
      _entry.set_text(request.initialText);
      // Enter in the entry triggers the default response, which is OK.
      _entry.set_activates_default(true);
      _entry.set_width_chars(40);
      area->pack_start(_entry, Gtk::PACK_SHRINK);
      _entry.get_accessible()->set_name(fieldName);
    }
    nameDialog(*this, request.title, request.message);
    add_button(request.cancelLabel, Gtk::RESPONSE_CANCEL);
    add_button(request.okLabel, Gtk::RESPONSE_OK)
        ->get_style_context()
        ->add_class("suggested-action");
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
  }
  [[nodiscard]] std::string text() const {
    // Reads whichever widget was packed, as raw UTF-8 bytes.
    return _multiLine ? _view.get_buffer()->get_text().raw() : _entry.get_text().raw();
  }

 private:
  // Pasted lists: Enter starts a new line, Ctrl+Enter confirms, Ctrl+Tab
  // leaves the field (Tab is text, as pasted columns may hold tabs).
  void packTextView(const TextInputDialog& request, const std::string& fieldName) {
    _multiLine = true;
    _view.get_buffer()->set_text(request.initialText);
    _view.set_wrap_mode(Gtk::WRAP_NONE);
    _view.set_monospace(true);
    _view.get_accessible()->set_name(fieldName);
    // Measures one character of the view's font to size the field in characters and lines.
    auto layout = _view.create_pango_layout("X");
    int charWidth = 0;
    int lineHeight = 0;
    layout->get_pixel_size(charWidth, lineHeight);
    // E.g. charWidth 8, lineHeight 17 and visibleLines 5 give 320 x 85 pixels; charWidth 9 gives
    // 360 wide, since forty characters then exceed the 320 minimum.
    _scroll.set_size_request(std::max(charWidth * 40, 320), lineHeight * request.visibleLines);
    _scroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
    _scroll.set_shadow_type(Gtk::SHADOW_IN);
    _scroll.add(_view);
    get_content_area()->pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
    // Connected before the default handler (false), so Ctrl+Enter is caught before the view
    // inserts a newline; returning false lets every other key, plain Enter included, reach the
    // text.
    _view.signal_key_press_event().connect(
        [this](GdkEventKey* key) {
          const bool enter = key->keyval == GDK_KEY_Return || key->keyval == GDK_KEY_KP_Enter;
          if (enter && (key->state & GDK_CONTROL_MASK) != 0) {
            response(Gtk::RESPONSE_OK);
            return true;
          }
          return false;
        },
        false);
  }

  Gtk::Label _message;
  Gtk::Entry _entry;
  Gtk::ScrolledWindow _scroll;
  Gtk::TextView _view;
  bool _multiLine = false;
};

class DateDialog : public Gtk::Dialog {
 public:
  DateDialog(const CalendarDate& initial, DateRange range)
      : Gtk::Dialog("Datum wählen", true), _range(range) {
    get_content_area()->set_border_width(12);
    get_content_area()->set_spacing(8);
    // The calendar opens on the initial date pulled into the range; GTK counts months from zero,
    // hence the minus one here and the plus one in date().
    const CalendarDate start = range.clamp(initial);
    _calendar.select_month(static_cast<guint>(start.month - 1), static_cast<guint>(start.year));
    _calendar.select_day(static_cast<guint>(start.day));
    // A double click answers OK only on a day inside the range.
    _calendar.signal_day_selected_double_click().connect([this] {
      if (_range.contains(date())) response(Gtk::RESPONSE_OK);
    });
    // A day outside the range cannot be taken: OK waits for one inside.
    _calendar.signal_day_selected().connect([this] { updateOk(); });
    // Changing the month changes the selected date too, so OK is checked again.
    _calendar.signal_month_changed().connect([this] { updateOk(); });
    get_content_area()->pack_start(_calendar);
    // The range line is shown only when at least one bound is set.
    if (range.first || range.last) {
      _rangeLine.set_text(rangeText(range));
      _rangeLine.set_xalign(0);
      get_content_area()->pack_start(_rangeLine, Gtk::PACK_SHRINK);
    }
    add_button(kCancel, Gtk::RESPONSE_CANCEL);
    // _ok stays null until here, which updateOk checks; the call below then sets OK's first state.
    _ok = add_button("OK", Gtk::RESPONSE_OK);
    _ok->get_style_context()->add_class("suggested-action");
    set_default_response(Gtk::RESPONSE_OK);
    updateOk();
    show_all_children();
  }
  [[nodiscard]] CalendarDate date() const {
    guint year = 0, month = 0, day = 0;
    _calendar.get_date(year, month, day);
    return {static_cast<int>(year), static_cast<int>(month) + 1, static_cast<int>(day)};
  }

 private:
  static std::string dayText(const CalendarDate& day) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day.day, day.month, day.year);
    return text;
  }
  static std::string rangeText(const DateRange& range) {
    std::string text;
    if (range.first) text += "von " + dayText(*range.first);
    // With only a last bound the text starts with "bis" and no leading space; with both it reads
    // "von <first> bis <last>".
    if (range.last) text += std::string(text.empty() ? "" : " ") + "bis " + dayText(*range.last);
    return text;
  }
  void updateOk() {
    if (_ok) _ok->set_sensitive(_range.contains(date()));
  }

  DateRange _range;
  Gtk::Calendar _calendar;
  Gtk::Label _rangeLine;
  Gtk::Button* _ok = nullptr;
};

class TimeDialog : public Gtk::Dialog {
 public:
  // The adjustments step by one on the arrows and jump six hours or ten minutes on Page Up and
  // Page Down.
  explicit TimeDialog(const TimeOfDay& initial)
      : Gtk::Dialog("Uhrzeit wählen", true),
        _hour(Gtk::Adjustment::create(initial.hour, 0, 23, 1, 6)),
        _minute(Gtk::Adjustment::create(initial.minute, 0, 59, 1, 10)),
        _colon(":") {
    _row.set_spacing(8);
    _row.set_halign(Gtk::ALIGN_CENTER);
    _row.set_border_width(12);
    for (auto* spin : {&_hour, &_minute}) {
      // Set through the C call; vertical orientation puts the plus button above the number and the
      // minus button below it.
      gtk_orientable_set_orientation(GTK_ORIENTABLE(spin->gobj()), GTK_ORIENTATION_VERTICAL);
      spin->set_numeric(true);
      // Wrapping turns 23 plus one hour into 0 and 59 plus one minute into 0.
      spin->set_wrap(true);
      spin->set_activates_default(true);
      // Two digits, as a 24-hour clock shows them.
      spin->signal_output().connect([spin] {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", spin->get_value_as_int());
        spin->set_text(text);
        // True replaces GTK's own text, so 7 shows as "07".
        return true;
      });
    }
    _hour.set_value(initial.hour);
    _minute.set_value(initial.minute);
    _row.pack_start(_hour, Gtk::PACK_SHRINK);
    _row.pack_start(_colon, Gtk::PACK_SHRINK);
    _row.pack_start(_minute, Gtk::PACK_SHRINK);
    get_content_area()->pack_start(_row);
    add_button(kCancel, Gtk::RESPONSE_CANCEL);
    add_button("OK", Gtk::RESPONSE_OK)->get_style_context()->add_class("suggested-action");
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
  }
  [[nodiscard]] TimeOfDay time() {
    // Commits digits typed but not yet confirmed, so a value typed and then answered with OK is
    // not lost.
    _hour.update();
    _minute.update();
    return {_hour.get_value_as_int(), _minute.get_value_as_int()};
  }

 private:
  Gtk::Box _row;
  Gtk::SpinButton _hour;
  Gtk::SpinButton _minute;
  Gtk::Label _colon;
};

std::tm localNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // Converts to local time with the reentrant POSIX variant, which fills the given struct.
  localtime_r(&now, &local);
  return local;
}

// GUI tests answer file dialogs without showing them: when set, the
// variable's value is the chosen path (empty: cancelled); for saving, a
// folder gets the proposed name appended.
std::optional<std::string> scriptedFileAnswer() {
  const char* answer = std::getenv("VORLIX_TEST_FILE_DIALOG_ANSWER");
  if (!answer) return std::nullopt;
  // Warns in the log so that an answer taken from the variable is visible in any run.
  Log::w(kTag, "file dialog answered from VORLIX_TEST_FILE_DIALOG_ANSWER");
  return std::string(answer);
}

std::filesystem::path documentsFolder() {
  // The documents folder may be unset or missing on disk; the home folder is then used.
  if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
    if (g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  }
  return g_get_home_dir();
}

}  // namespace

WindowDialogs::WindowDialogs(std::function<Gtk::Window*()> parent) : _parent(std::move(parent)) {}

WindowDialogs::~WindowDialogs() {
  // Frees every dialog and chooser still kept when the window goes.
  _dialogs.clear();
  _choosers.clear();
}

template <class D>
D* WindowDialogs::keepDialog(std::unique_ptr<D> dialog) {
  D* raw = dialog.get();
  // Without a window the dialog opens on its own, still modal.
  if (Gtk::Window* parent = _parent()) raw->set_transient_for(*parent);
  raw->set_modal(true);
  // Showing leaves the keyboard to the window manager; once the dialog is
  // on screen it asks for the keyboard itself, so that the focus is in the
  // dialog also where no window manager hands it over.
  raw->signal_map_event().connect(
      [raw](GdkEventAny*) {
        // Runs after the default map handler (the true flag); returning false lets the event go
        // on.
        raw->present();
        return false;
      },
      true);
  // _dialogs owns the dialog; the returned pointer stays valid until forget erases it.
  _dialogs.push_back(std::move(dialog));
  return raw;
}

void WindowDialogs::dropDialog(Gtk::Widget* dialog) {
  // Called from the dialog's own response signal, so the dialog is only hidden here; freeing it
  // waits for the idle call.
  dialog->hide();
  // Bound to this object: the call is dropped when the window goes first.
  Glib::signal_idle().connect_once(
      sigc::bind(sigc::mem_fun(*this, &WindowDialogs::forget), dialog));
}

void WindowDialogs::forget(const void* kept) {
  // Matches by address in both lists; an address no longer kept erases nothing.
  std::erase_if(_dialogs, [kept](const auto& dialog) { return dialog.get() == kept; });
  std::erase_if(_choosers, [kept](const auto& chooser) { return chooser.get() == kept; });
}

Task<void> WindowDialogs::showOk(std::string title, std::string message,
                                 std::string okLabel) {
  // The bool only signals completion; its value is not read.
  Completion<bool> done;
  auto* dialog = keepDialog(std::make_unique<Gtk::MessageDialog>(title, false, Gtk::MESSAGE_OTHER,
                                                                 Gtk::BUTTONS_NONE, true));
  if (!message.empty()) dialog->set_secondary_text(message);
  nameDialog(*dialog, title, message);
  dialog->add_button(okLabel, Gtk::RESPONSE_OK);
  dialog->set_default_response(Gtk::RESPONSE_OK);
  // Every response, Escape and the close button included, completes the wait.
  dialog->signal_response().connect([this, dialog, done](int) {
    done.complete(true);
    dropDialog(dialog);
  });
  dialog->present();
  co_await done;
}

Task<bool> WindowDialogs::showOkCancel(OkCancelDialog request) {
  Completion<bool> done;
  auto* dialog = keepDialog(std::make_unique<Gtk::MessageDialog>(
      request.title, false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true));
  if (!request.message.empty()) dialog->set_secondary_text(request.message);
  nameDialog(*dialog, request.title, request.message);
  // Escape gives the cancelling answer; the dialog says so to whoever
  // cannot see the buttons.
  const std::string spoken = dialog->get_accessible()->get_description();
  // E.g. with a title, message "Delete?" and cancel label "Keep", the description becomes
  // "Delete?", a line break, then "Esc: Keep"; with no description before, it is only "Esc: Keep".
  dialog->get_accessible()->set_description(spoken + (spoken.empty() ? "" : "\n") +
                                            "Esc: " + request.cancelLabel);
  dialog->add_button(request.cancelLabel, Gtk::RESPONSE_CANCEL);
  Gtk::Button* ok = dialog->add_button(request.okLabel, Gtk::RESPONSE_OK);
  ok->get_style_context()->add_class(request.destructive ? "destructive-action"
                                                         : "suggested-action");
  // A destructive answer is never the one that Enter gives.
  dialog->set_default_response(request.destructive ? Gtk::RESPONSE_CANCEL : Gtk::RESPONSE_OK);
  const bool dismissible = request.dismissible;
  // Asks the window manager not to offer a close button.
  if (!dismissible) dialog->set_deletable(false);
  dialog->signal_response().connect([this, dialog, done, dismissible](int response) {
    // Escape and the close button answer nothing on a question that must
    // be answered: the dialog stays.
    if (!dismissible && response != Gtk::RESPONSE_OK && response != Gtk::RESPONSE_CANCEL) return;
    // Only OK answers true; on a dismissible dialog Escape and closing count as cancel.
    done.complete(response == Gtk::RESPONSE_OK);
    dropDialog(dialog);
  });
  dialog->present();
  co_return co_await done;
}

Task<std::optional<std::string>> WindowDialogs::showTextInput(TextInputDialog request) {
  Completion<std::optional<std::string>> done;
  auto* dialog = keepDialog(std::make_unique<TextDialog>(request));
  dialog->signal_response().connect([this, dialog, done](int response) {
    // The text is read while the dialog still exists; it is freed only on the next idle.
    done.complete(response == Gtk::RESPONSE_OK ? std::optional(dialog->text()) : std::nullopt);
    dropDialog(dialog);
  });
  dialog->present();
  co_return co_await done;
}

Task<std::optional<CalendarDate>> WindowDialogs::pickDate(std::optional<CalendarDate> initial,
                                                          DateRange range) {
  // Without an initial date the calendar opens on today's local date; tm_year counts from 1900 and
  // tm_mon from 0.
  if (!initial) {
    const std::tm now = localNow();
    initial = CalendarDate{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
  }
  Completion<std::optional<CalendarDate>> done;
  auto* dialog = keepDialog(std::make_unique<DateDialog>(*initial, range));
  dialog->signal_response().connect([this, dialog, done](int response) {
    done.complete(response == Gtk::RESPONSE_OK ? std::optional(dialog->date()) : std::nullopt);
    dropDialog(dialog);
  });
  dialog->present();
  co_return co_await done;
}

Task<std::optional<TimeOfDay>> WindowDialogs::pickTime(std::optional<TimeOfDay> initial) {
  // Without an initial time the dialog opens on the current local hour and minute.
  if (!initial) {
    const std::tm now = localNow();
    initial = TimeOfDay{now.tm_hour, now.tm_min};
  }
  Completion<std::optional<TimeOfDay>> done;
  auto* dialog = keepDialog(std::make_unique<TimeDialog>(*initial));
  dialog->signal_response().connect([this, dialog, done](int response) {
    // time() commits typed digits before reading them.
    done.complete(response == Gtk::RESPONSE_OK ? std::optional(dialog->time()) : std::nullopt);
    dropDialog(dialog);
  });
  dialog->present();
  co_return co_await done;
}

// Shows the chooser over the window and answers the chosen file, or nothing
// when it was cancelled. The chooser is kept until its answer has been
// handled.
Task<std::optional<std::filesystem::path>> WindowDialogs::runChooser(
    Glib::RefPtr<Gtk::FileChooserNative> chooser) {
  if (Gtk::Window* parent = _parent()) chooser->set_transient_for(*parent);
  chooser->set_modal(true);
  Completion<std::optional<std::filesystem::path>> done;
  Gtk::FileChooserNative* raw = chooser.get();
  // _choosers holds a reference, so the chooser lives past this call until forget drops it after
  // its answer.
  _choosers.push_back(chooser);
  chooser->signal_response().connect([this, raw, done](int response) {
    std::optional<std::filesystem::path> chosen;
    // An accepted answer without a file name counts as cancelled.
    if (response == Gtk::RESPONSE_ACCEPT && !raw->get_filename().empty())
      chosen = std::filesystem::path(raw->get_filename());
    done.complete(std::move(chosen));
    // Forgetting waits for idle, as the chooser is still emitting its response here.
    Glib::signal_idle().connect_once(
        sigc::bind(sigc::mem_fun(*this, &WindowDialogs::forget), static_cast<const void*>(raw)));
  });
  chooser->show();
  co_return co_await done;
}

Task<std::optional<std::filesystem::path>> WindowDialogs::chooseFileToOpen(std::string title,
                                                                           std::string extension) {
  // A scripted answer is returned as given, without checking that the file exists; empty means
  // cancelled.
  if (auto answer = scriptedFileAnswer()) {
    if (answer->empty()) co_return std::nullopt;
    co_return std::filesystem::path(*answer);
  }
  auto chooser =
      Gtk::FileChooserNative::create(title, Gtk::FILE_CHOOSER_ACTION_OPEN, "Öffnen", kCancel);
  if (!extension.empty()) {
    auto filter = Gtk::FileFilter::create();
    // E.g. extension "csv" yields a filter named and matching "*.csv"; an empty extension adds no
    // filter.
    filter->set_name("*." + extension);
    filter->add_pattern("*." + extension);
    chooser->add_filter(filter);
  }
  co_return co_await runChooser(chooser);
}

Task<std::optional<std::filesystem::path>> WindowDialogs::chooseFileToSave(
    std::string proposedName, std::filesystem::path startFolder) {
  if (auto answer = scriptedFileAnswer()) {
    if (answer->empty()) co_return std::nullopt;
    std::filesystem::path chosen(*answer);
    // E.g. answer "/tmp/out", an existing folder, and proposed name "report.txt" give
    // "/tmp/out/report.txt".
    if (std::filesystem::is_directory(chosen)) chosen /= proposedName;
    co_return chosen;
  }
  // An empty or nonexistent start folder falls back to the documents folder, or else the home
  // folder.
  if (startFolder.empty() || !std::filesystem::is_directory(startFolder))
    startFolder = documentsFolder();
  auto chooser = Gtk::FileChooserNative::create("Datei speichern", Gtk::FILE_CHOOSER_ACTION_SAVE,
                                                "Speichern", kCancel);
  // Choosing an existing file asks before overwriting it.
  chooser->set_do_overwrite_confirmation(true);
  chooser->set_current_folder(startFolder.string());
  chooser->set_current_name(proposedName);
  co_return co_await runChooser(chooser);
}

}  // namespace vorlix

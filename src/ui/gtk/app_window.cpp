#include "ui/gtk/app_window.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/filefilter.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "embed/plugin_registry.h"
#include "ui/gtk/page_registry.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AppWindow";
constexpr const char* kCancel = "Abbrechen";

// Shown for a screen whose page is not registered.
class MissingPage : public Page {
 public:
  explicit MissingPage(std::shared_ptr<ScreenController> controller)
      : Page(std::move(controller)),
        _text("Diese Ansicht ist in dieser Version nicht verfügbar."),
        _back("Zurück") {
    set_spacing(16);
    set_valign(Gtk::ALIGN_CENTER);
    set_halign(Gtk::ALIGN_CENTER);
    _back.signal_clicked().connect([this] { goBack(); });
    pack_start(_text, Gtk::PACK_SHRINK);
    pack_start(_back, Gtk::PACK_SHRINK);
  }
  void redraw() override {}

 private:
  Gtk::Label _text;
  Gtk::Button _back;
};

class TextDialog : public Gtk::Dialog {
 public:
  explicit TextDialog(const TextInputDialog& spec) : Gtk::Dialog(spec.title, true) {
    auto* area = get_content_area();
    area->set_spacing(12);
    area->set_border_width(12);
    _message.set_text(spec.message);
    _message.set_line_wrap(true);
    _message.set_xalign(0);
    _entry.set_text(spec.initialText);
    _entry.set_activates_default(true);
    _entry.set_width_chars(40);
    if (!spec.message.empty()) area->pack_start(_message, Gtk::PACK_SHRINK);
    area->pack_start(_entry, Gtk::PACK_SHRINK);
    add_button(spec.cancelLabel, Gtk::RESPONSE_CANCEL);
    add_button(spec.okLabel, Gtk::RESPONSE_OK)->get_style_context()->add_class("suggested-action");
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
  }
  [[nodiscard]] std::string text() const { return _entry.get_text(); }

 private:
  Gtk::Label _message;
  Gtk::Entry _entry;
};

class DateDialog : public Gtk::Dialog {
 public:
  explicit DateDialog(const CalendarDate& initial) : Gtk::Dialog("Datum wählen", true) {
    get_content_area()->set_border_width(12);
    _calendar.select_month(static_cast<guint>(initial.month - 1), static_cast<guint>(initial.year));
    _calendar.select_day(static_cast<guint>(initial.day));
    _calendar.signal_day_selected_double_click().connect([this] { response(Gtk::RESPONSE_OK); });
    get_content_area()->pack_start(_calendar);
    add_button(kCancel, Gtk::RESPONSE_CANCEL);
    add_button("OK", Gtk::RESPONSE_OK)->get_style_context()->add_class("suggested-action");
    set_default_response(Gtk::RESPONSE_OK);
    show_all_children();
  }
  [[nodiscard]] CalendarDate date() const {
    guint year = 0, month = 0, day = 0;
    _calendar.get_date(year, month, day);
    return {static_cast<int>(year), static_cast<int>(month) + 1, static_cast<int>(day)};
  }

 private:
  Gtk::Calendar _calendar;
};

class TimeDialog : public Gtk::Dialog {
 public:
  explicit TimeDialog(const TimeOfDay& initial)
      : Gtk::Dialog("Uhrzeit wählen", true),
        _hour(Gtk::Adjustment::create(initial.hour, 0, 23, 1, 6)),
        _minute(Gtk::Adjustment::create(initial.minute, 0, 59, 1, 10)),
        _colon(":") {
    _row.set_spacing(8);
    _row.set_halign(Gtk::ALIGN_CENTER);
    _row.set_border_width(12);
    for (auto* spin : {&_hour, &_minute}) {
      gtk_orientable_set_orientation(GTK_ORIENTABLE(spin->gobj()), GTK_ORIENTATION_VERTICAL);
      spin->set_numeric(true);
      spin->set_wrap(true);
      spin->set_activates_default(true);
      // Two digits, as a 24-hour clock shows them.
      spin->signal_output().connect([spin] {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", spin->get_value_as_int());
        spin->set_text(text);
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
  localtime_r(&now, &local);
  return local;
}

// GUI tests answer file dialogs without showing them: when set, the
// variable's value is the chosen path (empty: cancelled); for saving, a
// folder gets the proposed name appended.
std::optional<std::string> scriptedFileAnswer() {
  const char* answer = std::getenv("VORLIX_TEST_FILE_DIALOG_ANSWER");
  if (!answer) return std::nullopt;
  Log::w(kTag, "file dialog answered from VORLIX_TEST_FILE_DIALOG_ANSWER");
  return std::string(answer);
}

std::filesystem::path documentsFolder() {
  if (const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) {
    if (g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  }
  return g_get_home_dir();
}

void installFallbackStyle() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  auto css = Gtk::CssProvider::create();
  try {
    css->load_from_data(
        ".vorlix-snackbar { background-color: #323232; color: #ffffff; border-radius: 4px;"
        " padding: 12px 20px; margin: 0 16px 24px 16px; }");
  } catch (const Glib::Error& e) {
    Log::e(kTag, "snack bar style: " + std::string(e.what()));
    return;
  }
  if (auto screen = Gdk::Screen::get_default()) {
    // Below the application's own style sheet, which may restyle it.
    Gtk::StyleContext::add_provider_for_screen(screen, css,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION - 1);
  }
}

}  // namespace

AppWindow::AppWindow() : _snackBox(Gtk::ORIENTATION_HORIZONTAL) {
  installFallbackStyle();
  get_style_context()->add_class("vorlix-window");
  // The runner gives the view the keyboard focus; from here Tab leads into
  // the page, and the window's own keys (Alt+Left: back) work.
  set_can_focus(true);
  _stack.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  _stack.set_hexpand(true);
  _stack.set_vexpand(true);
  add(_stack);

  _snackLabel.set_line_wrap(true);
  _snackLabel.set_max_width_chars(80);
  _snackLabel.set_selectable(false);
  _snackBox.get_style_context()->add_class("vorlix-snackbar");
  _snackBox.pack_start(_snackLabel);
  _snackRevealer.set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_UP);
  _snackRevealer.set_valign(Gtk::ALIGN_END);
  _snackRevealer.set_halign(Gtk::ALIGN_CENTER);
  _snackRevealer.add(_snackBox);
  add_overlay(_snackRevealer);
  set_overlay_pass_through(_snackRevealer, true);
  show_all_children();
  // Out of the layout until there is a message, and again once it went.
  _snackRevealer.hide();
  _snackRevealer.set_no_show_all(true);
  _snackRevealer.property_child_revealed().signal_changed().connect([this] {
    if (!_snackRevealer.get_reveal_child() && !_snackRevealer.get_child_revealed())
      _snackRevealer.hide();
  });

  add_events(Gdk::KEY_PRESS_MASK);
  signal_key_press_event().connect(
      [this](GdkEventKey* event) {
        if ((event->state & GDK_MOD1_MASK) && event->keyval == GDK_KEY_Left) {
          goBack();
          return true;
        }
        return false;
      },
      false);
}

AppWindow::~AppWindow() {
  _redrawIdle.disconnect();
  _retireIdle.disconnect();
  _snackTimer.stop();
  _startupMark.disconnect();
  for (auto& entry : _entries) {
    entry->firstDraw.disconnect();
    entry->controller->detach();
    entry->page->detachController();
    _stack.remove(*entry->page);
  }
  _entries.clear();
  _retired.clear();
  _dialogs.clear();
}

void AppWindow::showRoot(std::shared_ptr<ScreenController> screen) {
  push(std::move(screen), Completion<std::any>());
}

void AppWindow::push(std::shared_ptr<ScreenController> screen, Completion<std::any> done) {
  screen->attach(this);
  auto entry = std::make_unique<Entry>();
  entry->controller = screen;
  entry->done = done;
  entry->page = PageRegistry::makePage(screen);
  if (!entry->page) {
    Log::w(kTag, "no page for the screen " + std::string(screen->route()));
    entry->page = std::make_unique<MissingPage>(screen);
  }
  Page& page = *entry->page;
  page._startPage = _entries.empty();
  ScreenController* raw = screen.get();
  page._onBack = [this, raw] {
    if (!_entries.empty() && _entries.back()->controller.get() == raw) goBack();
  };
  page.show_all();
  page.redraw();
  _stack.add(page, "page" + std::to_string(++_pageCounter));
  Entry* added = entry.get();
  entry->firstDraw = page.signal_draw().connect(
      [this, added](const Cairo::RefPtr<Cairo::Context>&) { return onFirstDraw(added); }, true);
  _entries.push_back(std::move(entry));
  if (page._startPage) markStartupWhenReady(page);
  showTop();
}

bool AppWindow::onFirstDraw(Entry* entry) {
  entry->firstDraw.disconnect();
  // The screen's first work runs once the frame is out.
  std::weak_ptr<ScreenController> weak = entry->controller;
  Glib::signal_idle().connect_once([weak] {
    if (auto controller = weak.lock(); controller && controller->isShown())
      controller->onFirstFrame();
  });
  return false;
}

void AppWindow::markStartupWhenReady(Page& page) {
  const char* mark = std::getenv("VORLIX_BENCH_MARK");
  if (_startupMarked || !mark || std::string_view(mark) != "1") return;
  _startupMark = page.signal_draw().connect(
      [this, &page](const Cairo::RefPtr<Cairo::Context>&) {
        if (!_startupMarked && page.contentReady()) {
          _startupMarked = true;
          std::fputs("first-frame-drawn\n", stdout);
          std::fflush(stdout);
          // Not from inside the emission that runs this handler.
          Glib::signal_idle().connect_once(sigc::mem_fun(*this, &AppWindow::stopStartupMark));
        }
        return false;
      },
      true);
}

void AppWindow::stopStartupMark() { _startupMark.disconnect(); }

void AppWindow::showTop() {
  if (_entries.empty()) return;
  _stack.set_visible_child(*_entries.back()->page);
}

AppWindow::Entry* AppWindow::find(const ScreenController& screen) {
  for (auto& entry : _entries) {
    if (entry->controller.get() == &screen) return entry.get();
  }
  return nullptr;
}

std::unique_ptr<AppWindow::Entry> AppWindow::takeOut(ScreenController& screen) {
  auto it = std::find_if(_entries.begin(), _entries.end(),
                         [&](const auto& entry) { return entry->controller.get() == &screen; });
  if (it == _entries.end()) return nullptr;
  std::unique_ptr<Entry> entry = std::move(*it);
  _entries.erase(it);
  entry->firstDraw.disconnect();
  entry->controller->detach();
  entry->page->detachController();
  _stack.remove(*entry->page);
  return entry;
}

void AppWindow::retire(std::unique_ptr<Entry> entry) {
  // The page may be inside one of its own signal handlers right now.
  _retired.push_back(std::move(entry));
  if (!_retireIdle.connected()) {
    _retireIdle = Glib::signal_idle().connect([this] {
      _retired.clear();
      return false;
    });
  }
}

Task<std::any> AppWindow::open(std::shared_ptr<ScreenController> screen) {
  Completion<std::any> done;
  push(std::move(screen), done);
  co_return co_await done;
}

Task<std::any> AppWindow::replace(ScreenController& current,
                                  std::shared_ptr<ScreenController> screen) {
  Completion<std::any> done;
  std::unique_ptr<Entry> old = takeOut(current);
  push(std::move(screen), done);
  if (old) {
    // Whoever opened the replaced screen learns that it is gone, without a
    // result, and its task does not wait for ever.
    Completion<std::any> oldDone = old->done;
    retire(std::move(old));
    oldDone.complete(std::any());
  }
  co_return co_await done;
}

void AppWindow::close(ScreenController& screen, std::any result) {
  if (!_entries.empty() && _entries.size() == 1 && _entries.front()->controller.get() == &screen) {
    Log::w(kTag, "the start screen is not closed");
    return;
  }
  std::unique_ptr<Entry> entry = takeOut(screen);
  if (!entry) return;
  showTop();
  Completion<std::any> done = entry->done;
  retire(std::move(entry));
  done.complete(std::move(result));
}

void AppWindow::backToHome() {
  while (_entries.size() > 1) {
    std::shared_ptr<ScreenController> top = _entries.back()->controller;
    close(*top, std::any());
  }
}

void AppWindow::goBack() {
  if (_entries.size() < 2) return;
  std::shared_ptr<ScreenController> top = _entries.back()->controller;
  if (top->onWillPop()) close(*top, std::any());
}

void AppWindow::redraw(ScreenController& screen) {
  Entry* entry = find(screen);
  if (!entry) return;
  entry->dirty = true;
  if (!_redrawIdle.connected()) {
    // Before layout and drawing of the next frame; several redraws of one
    // change come together in one.
    _redrawIdle = Glib::signal_idle().connect(sigc::mem_fun(*this, &AppWindow::redrawDirty),
                                              Glib::PRIORITY_HIGH_IDLE);
  }
}

bool AppWindow::redrawDirty() {
  std::vector<Page*> pages;
  for (auto& entry : _entries) {
    if (entry->dirty) {
      entry->dirty = false;
      pages.push_back(entry->page.get());
    }
  }
  for (Page* page : pages) {
    if (page->controller()) page->redraw();
  }
  return false;
}

Gtk::Window* AppWindow::toplevel() {
  auto* top = dynamic_cast<Gtk::Window*>(get_toplevel());
  return top && top->get_is_toplevel() ? top : nullptr;
}

template <class D>
D* AppWindow::keepDialog(std::unique_ptr<D> dialog) {
  D* raw = dialog.get();
  if (Gtk::Window* parent = toplevel()) raw->set_transient_for(*parent);
  raw->set_modal(true);
  _dialogs.push_back(std::move(dialog));
  return raw;
}

void AppWindow::dropDialog(Gtk::Widget* dialog) {
  dialog->hide();
  // Bound to this window: the call is dropped when the window goes first.
  Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &AppWindow::forget), dialog));
}

void AppWindow::forget(const void* kept) {
  std::erase_if(_dialogs, [kept](const auto& dialog) { return dialog.get() == kept; });
  std::erase_if(_choosers, [kept](const auto& chooser) { return chooser.get() == kept; });
}

Task<void> AppWindow::showOk(std::string title, std::string message) {
  Completion<bool> done;
  auto* dialog = keepDialog(std::make_unique<Gtk::MessageDialog>(title, false, Gtk::MESSAGE_OTHER,
                                                                 Gtk::BUTTONS_NONE, true));
  if (!message.empty()) dialog->set_secondary_text(message);
  dialog->add_button("OK", Gtk::RESPONSE_OK);
  dialog->set_default_response(Gtk::RESPONSE_OK);
  dialog->signal_response().connect([this, dialog, done](int) {
    done.complete(true);
    dropDialog(dialog);
  });
  dialog->show();
  co_await done;
}

Task<bool> AppWindow::showOkCancel(OkCancelDialog spec) {
  Completion<bool> done;
  auto* dialog = keepDialog(std::make_unique<Gtk::MessageDialog>(
      spec.title, false, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_NONE, true));
  if (!spec.message.empty()) dialog->set_secondary_text(spec.message);
  dialog->add_button(spec.cancelLabel, Gtk::RESPONSE_CANCEL);
  Gtk::Button* ok = dialog->add_button(spec.okLabel, Gtk::RESPONSE_OK);
  ok->get_style_context()->add_class(spec.destructive ? "destructive-action" : "suggested-action");
  // A destructive answer is never the one that Enter gives.
  dialog->set_default_response(spec.destructive ? Gtk::RESPONSE_CANCEL : Gtk::RESPONSE_OK);
  dialog->signal_response().connect([this, dialog, done](int response) {
    done.complete(response == Gtk::RESPONSE_OK);
    dropDialog(dialog);
  });
  dialog->show();
  co_return co_await done;
}

Task<std::optional<std::string>> AppWindow::showTextInput(TextInputDialog spec) {
  Completion<std::optional<std::string>> done;
  auto* dialog = keepDialog(std::make_unique<TextDialog>(spec));
  dialog->signal_response().connect([this, dialog, done](int response) {
    done.complete(response == Gtk::RESPONSE_OK ? std::optional(dialog->text()) : std::nullopt);
    dropDialog(dialog);
  });
  dialog->show();
  co_return co_await done;
}

Task<std::optional<CalendarDate>> AppWindow::pickDate(std::optional<CalendarDate> initial) {
  if (!initial) {
    const std::tm now = localNow();
    initial = CalendarDate{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday};
  }
  Completion<std::optional<CalendarDate>> done;
  auto* dialog = keepDialog(std::make_unique<DateDialog>(*initial));
  dialog->signal_response().connect([this, dialog, done](int response) {
    done.complete(response == Gtk::RESPONSE_OK ? std::optional(dialog->date()) : std::nullopt);
    dropDialog(dialog);
  });
  dialog->show();
  co_return co_await done;
}

Task<std::optional<TimeOfDay>> AppWindow::pickTime(std::optional<TimeOfDay> initial) {
  if (!initial) {
    const std::tm now = localNow();
    initial = TimeOfDay{now.tm_hour, now.tm_min};
  }
  Completion<std::optional<TimeOfDay>> done;
  auto* dialog = keepDialog(std::make_unique<TimeDialog>(*initial));
  dialog->signal_response().connect([this, dialog, done](int response) {
    done.complete(response == Gtk::RESPONSE_OK ? std::optional(dialog->time()) : std::nullopt);
    dropDialog(dialog);
  });
  dialog->show();
  co_return co_await done;
}

void AppWindow::showMessage(std::string text, std::chrono::milliseconds duration) {
  _snackLabel.set_text(text);
  _snackRevealer.show();
  _snackRevealer.set_reveal_child(true);
  _snackTimer.start(duration, [this] { _snackRevealer.set_reveal_child(false); });
}

// Shows the chooser over the window and answers the chosen file, or nothing
// when it was cancelled. The chooser is kept until its answer has been
// handled.
Task<std::optional<std::filesystem::path>> AppWindow::runChooser(
    Glib::RefPtr<Gtk::FileChooserNative> chooser) {
  if (Gtk::Window* parent = toplevel()) chooser->set_transient_for(*parent);
  chooser->set_modal(true);
  Completion<std::optional<std::filesystem::path>> done;
  Gtk::FileChooserNative* raw = chooser.get();
  _choosers.push_back(chooser);
  chooser->signal_response().connect([this, raw, done](int response) {
    std::optional<std::filesystem::path> chosen;
    if (response == Gtk::RESPONSE_ACCEPT && !raw->get_filename().empty())
      chosen = std::filesystem::path(raw->get_filename());
    done.complete(std::move(chosen));
    Glib::signal_idle().connect_once(
        sigc::bind(sigc::mem_fun(*this, &AppWindow::forget), static_cast<const void*>(raw)));
  });
  chooser->show();
  co_return co_await done;
}

Task<std::optional<std::filesystem::path>> AppWindow::chooseFileToOpen(std::string title,
                                                                       std::string extension) {
  if (auto answer = scriptedFileAnswer()) {
    if (answer->empty()) co_return std::nullopt;
    co_return std::filesystem::path(*answer);
  }
  auto chooser =
      Gtk::FileChooserNative::create(title, Gtk::FILE_CHOOSER_ACTION_OPEN, "Öffnen", kCancel);
  if (!extension.empty()) {
    auto filter = Gtk::FileFilter::create();
    filter->set_name("*." + extension);
    filter->add_pattern("*." + extension);
    chooser->add_filter(filter);
  }
  co_return co_await runChooser(chooser);
}

Task<std::optional<std::filesystem::path>> AppWindow::chooseFileToSave(
    std::string proposedName, std::filesystem::path startFolder) {
  if (auto answer = scriptedFileAnswer()) {
    if (answer->empty()) co_return std::nullopt;
    std::filesystem::path chosen(*answer);
    if (std::filesystem::is_directory(chosen)) chosen /= proposedName;
    co_return chosen;
  }
  if (startFolder.empty() || !std::filesystem::is_directory(startFolder))
    startFolder = documentsFolder();
  auto chooser = Gtk::FileChooserNative::create("Datei speichern", Gtk::FILE_CHOOSER_ACTION_SAVE,
                                                "Speichern", kCancel);
  chooser->set_do_overwrite_confirmation(true);
  chooser->set_current_folder(startFolder.string());
  chooser->set_current_name(proposedName);
  co_return co_await runChooser(chooser);
}

void AppWindow::copyToClipboard(std::string text) { Gtk::Clipboard::get()->set_text(text); }

bool AppWindow::openUrl(std::string url) {
  // Links may come from servers: only web and mail addresses are handed to
  // the system, never a local file or program.
  const char* scheme = g_uri_peek_scheme(url.c_str());
  const std::string_view name = scheme ? scheme : "";
  if (name != "http" && name != "https" && name != "mailto") {
    Log::w(kTag, "not opened, unsupported address: " + url);
    return false;
  }
  PluginResult result = invokePlugin("url_launcher", "launch", g_variant_new("(s)", url.c_str()));
  if (!result.ok || !result.value ||
      !g_variant_is_of_type(result.value.get(), G_VARIANT_TYPE("(b)")))
    return false;
  gboolean launched = FALSE;
  g_variant_get(result.value.get(), "(b)", &launched);
  return launched;
}

}  // namespace vorlix

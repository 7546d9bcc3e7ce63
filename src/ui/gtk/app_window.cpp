/*
 * Keeps a stack of screens, each an Entry that holds its controller, its page, the completion its
 * opener awaits and the focus to return to. push attaches the controller and shows its page as the
 * visible stack child. takeOut detaches an entry and retire destroys it later in an idle handler,
 * and close completes the opener's completion only after the screen below is shown. Redraw
 * requests are gathered into one high-priority idle pass. Dialogs go to _dialogs, short messages
 * to an overlaid snack bar, and links to a plugin.
 */
#include "ui/gtk/app_window.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "async/completion.h"
#include "embed/plugin_registry.h"
#include "ui/gtk/page_registry.h"
#include "utils/log.h"
#include "utils/loopback_guard.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AppWindow";

// Shown for a screen whose page is not registered.
class MissingPage : public Page {
 public:
  // Stands in for a screen without a registered page: a line of text and a back button.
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

void installFallbackStyle() {
  static bool installed = false;
  if (installed) return;
  // Set before loading, so a style that fails to parse is not tried again.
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

// The dialog and focus helpers get callables rather than a window, because the toplevel is only
// known once this widget sits inside a window.
AppWindow::AppWindow()
    : _dialogs([this] { return toplevel(); }),
      _focus([this]() -> Gtk::Widget* { return _entries.empty() ? nullptr : _entries.back()->page.get(); },
             [this] { return toplevel(); }, *this),
      _snackBox(Gtk::ORIENTATION_HORIZONTAL) {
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
  // Shows every child, then hides the revealer. set_no_show_all keeps a later show_all from
  // bringing back an empty snack bar.
  show_all_children();
  // Out of the layout until there is a message, and again once it went.
  _snackRevealer.hide();
  _snackRevealer.set_no_show_all(true);
  // The slide-out has ended once the child is neither asked for nor still revealed, and hiding it
  // then frees its place in the layout.
  _snackRevealer.property_child_revealed().signal_changed().connect([this] {
    if (!_snackRevealer.get_reveal_child() && !_snackRevealer.get_child_revealed())
      _snackRevealer.hide();
  });

  signal_hierarchy_changed().connect([this](Gtk::Widget*) {
    if (Gtk::Window* window = toplevel()) {
      _focus.watch(*window);
      // The start screen came before the window.
      _focus.placeSoon();
    }
  });

  add_events(Gdk::KEY_PRESS_MASK);
  // With false as the last argument the handler runs before the default handler, and returning
  // true stops Alt+Left from reaching the focused control.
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
  // Idle handlers and timers are cut first, so none fires into a window that is being destroyed.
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
}

void AppWindow::showRoot(std::shared_ptr<ScreenController> screen) {
  push(std::move(screen), Completion<std::any>());
}

void AppWindow::push(std::shared_ptr<ScreenController> screen, Completion<std::any> done) {
  screen->attach(this);
  // The focus inside the page below is remembered, so close can put it back there.
  auto entry = std::make_unique<Entry>();
  entry->controller = screen;
  entry->done = done;
  if (!_entries.empty()) {
    Entry& below = *_entries.back();
    below.returnFocus.reset(_focus.focusInside(*below.page));
  }
  entry->page = PageRegistry::makePage(screen);
  if (!entry->page) {
    Log::w(kTag, std::string("no page for the screen ") + typeid(*screen).name());
    entry->page = std::make_unique<MissingPage>(screen);
  }
  Page& page = *entry->page;
  // Only the first pushed entry is the start page; close and goBack never remove the last one.
  page._startPage = _entries.empty();
  ScreenController* raw = screen.get();
  // The raw pointer is only compared, never dereferenced. A back request acts only while that
  // screen is still on top, so a page lower down or already removed does nothing.
  page._onBack = [this, raw] {
    if (!_entries.empty() && _entries.back()->controller.get() == raw) goBack();
  };
  page.show_all();
  // The counter only grows, so each page gets a child name that is never reused.
  _stack.add(page, "page" + std::to_string(++_pageCounter));
  Entry* added = entry.get();
  entry->firstDraw = page.signal_draw().connect(
      [this, added](const Cairo::RefPtr<Cairo::Context>&) { return onFirstDraw(added); }, true);
  _entries.push_back(std::move(entry));
  // Drawn as the top screen, before it becomes visible.
  page.redraw();
  if (page._startPage) markStartupWhenReady(page);
  showTop();
  _focus.placeSoon();
}

bool AppWindow::onFirstDraw(Entry* entry) {
  // Disconnected at once, so the screen's first-frame work is scheduled a single time.
  entry->firstDraw.disconnect();
  // The screen's first work runs once the frame is out.
  std::weak_ptr<ScreenController> weak = entry->controller;
  // The weak pointer neither keeps a closed screen alive nor calls it; isShown skips a screen that
  // is no longer shown.
  Glib::signal_idle().connect_once([weak] {
    if (auto controller = weak.lock(); controller && controller->isShown())
      controller->onFirstFrame();
  });
  return false;
}

void AppWindow::markStartupWhenReady(Page& page) {
  const char* mark = std::getenv("VORLIX_BENCH_MARK");
  // Acts only when the variable is exactly "1". The line is printed once, at the first draw of the
  // start page whose content is ready.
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

bool AppWindow::isTop(const ScreenController& screen) const {
  return !_entries.empty() && _entries.back()->controller.get() == &screen;
}

AppWindow::Entry* AppWindow::find(const ScreenController& screen) {
  for (auto& entry : _entries) {
    if (entry->controller.get() == &screen) return entry.get();
  }
  return nullptr;
}

// Removes the entry from the list and cuts its first-draw hook and both links between controller
// and page. It returns ownership so the caller decides when the entry dies, and gives nullptr for
// a screen not on the stack.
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
  // One idle handler serves any number of retired entries and clears them all in one pass.
  if (!_retireIdle.connected()) {
    _retireIdle = Glib::signal_idle().connect([this] {
      _retired.clear();
      return false;
    });
  }
}

namespace {

// Turns a completion into a task that ends with the completed value.
Task<std::any> resultOf(Completion<std::any> done) { co_return co_await done; }

}  // namespace

Task<std::any> AppWindow::open(std::shared_ptr<ScreenController> screen) {
  Completion<std::any> done;
  push(std::move(screen), done);
  return resultOf(done);
}

// Not a coroutine: `current` is used only before the new screen is shown.
Task<std::any> AppWindow::replace(ScreenController& current,
                                  std::shared_ptr<ScreenController> screen) {
  Completion<std::any> done;
  // Taken out before the push. If current was the only screen, the list is then empty and the new
  // screen becomes the start page.
  std::unique_ptr<Entry> old = takeOut(current);
  push(std::move(screen), done);
  if (old) {
    // Whoever opened the replaced screen learns that it is gone, without a
    // result, and its task does not wait for ever.
    Completion<std::any> oldDone = old->done;
    retire(std::move(old));
    // Completed after retire, so whatever resumes sees the old entry already gone from the stack.
    oldDone.complete(std::any());
  }
  return resultOf(done);
}

void AppWindow::close(ScreenController& screen, std::any result) {
  // The last remaining screen stays; closing it is only logged.
  if (!_entries.empty() && _entries.size() == 1 && _entries.front()->controller.get() == &screen) {
    Log::w(kTag, "the start screen is not closed");
    return;
  }
  std::unique_ptr<Entry> entry = takeOut(screen);
  // A screen that is not on the stack is ignored.
  if (!entry) return;
  showTop();
  // Back on the control that opened the closed screen.
  if (!_entries.empty()) _focus.placeSoon(_entries.back()->returnFocus.get());
  // An error that arrived while the screen below was covered shows now.
  if (!_entries.empty()) redraw(*_entries.back()->controller);
  Completion<std::any> done = entry->done;
  retire(std::move(entry));
  // Completed only after the new top is shown and its focus and redraw are scheduled.
  done.complete(std::move(result));
}

void AppWindow::backToHome() {
  // Closes the top screen repeatedly with an empty result, without asking onWillPop, until only
  // the start screen is left. The shared_ptr copy keeps each controller alive through its close.
  while (_entries.size() > 1) {
    std::shared_ptr<ScreenController> top = _entries.back()->controller;
    close(*top, std::any());
  }
}

bool AppWindow::on_focus(Gtk::DirectionType direction) {
  // Focus first moves into the visible page. If nothing there takes it and nothing here has it,
  // the window itself takes it, so Tab and Alt+Left still have a target.
  if (_stack.child_focus(direction)) return true;
  if (!has_focus() && !get_focus_child()) {
    grab_focus();
    return true;
  }
  return false;
}

void AppWindow::goBack() {
  // Never leaves the start screen; the top screen's onWillPop may refuse.
  if (_entries.size() < 2) return;
  std::shared_ptr<ScreenController> top = _entries.back()->controller;
  if (top->onWillPop()) close(*top, std::any());
}

void AppWindow::redraw(ScreenController& screen) {
  Entry* entry = find(screen);
  if (!entry) return;
  // Several requests before the idle runs become one redraw per page.
  entry->dirty = true;
  if (!_redrawIdle.connected()) {
    // Before layout and drawing of the next frame; several redraws of one
    // change come together in one.
    _redrawIdle = Glib::signal_idle().connect(sigc::mem_fun(*this, &AppWindow::redrawDirty),
                                              Glib::PRIORITY_HIGH_IDLE);
  }
}

bool AppWindow::redrawDirty() {
  // Dirty pages are gathered before any redraw runs, and a page whose controller has been detached
  // is skipped.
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
  // get_toplevel returns this widget itself while it is outside a window; the get_is_toplevel
  // check turns that into nullptr.
  auto* top = dynamic_cast<Gtk::Window*>(get_toplevel());
  return top && top->get_is_toplevel() ? top : nullptr;
}

Task<void> AppWindow::showOk(std::string title, std::string message, std::string okLabel) {
  return _dialogs.showOk(std::move(title), std::move(message), std::move(okLabel));
}

Task<bool> AppWindow::showOkCancel(OkCancelDialog dialog) {
  return _dialogs.showOkCancel(std::move(dialog));
}

Task<std::optional<std::string>> AppWindow::showTextInput(TextInputDialog dialog) {
  return _dialogs.showTextInput(std::move(dialog));
}

Task<std::optional<CalendarDate>> AppWindow::pickDate(std::optional<CalendarDate> initial,
                                                      DateRange range) {
  return _dialogs.pickDate(initial, range);
}

Task<std::optional<TimeOfDay>> AppWindow::pickTime(std::optional<TimeOfDay> initial) {
  return _dialogs.pickTime(initial);
}

void AppWindow::showMessage(std::string text, std::chrono::milliseconds duration) {
  _snackLabel.set_text(text);
  // show comes before reveal, because the revealer is hidden while no message is shown.
  _snackRevealer.show();
  _snackRevealer.set_reveal_child(true);
  _snackTimer.start(duration, [this] { _snackRevealer.set_reveal_child(false); });
}

Task<std::optional<std::filesystem::path>> AppWindow::chooseFileToOpen(std::string title,
                                                                       std::string extension) {
  return _dialogs.chooseFileToOpen(std::move(title), std::move(extension));
}

Task<std::optional<std::filesystem::path>> AppWindow::chooseFileToSave(
    std::string proposedName, std::filesystem::path startFolder) {
  return _dialogs.chooseFileToSave(std::move(proposedName), std::move(startFolder));
}

void AppWindow::copyToClipboard(std::string text) { Gtk::Clipboard::get()->set_text(text); }

Task<std::optional<std::string>> AppWindow::readClipboardText() {
  Completion<std::optional<std::string>> done;
  // The completion carries the clipboard callback's answer to the awaiting coroutine.
  Gtk::Clipboard::get()->request_text([done](const Glib::ustring& text) {
    // An empty answer is also what a clipboard without text gives.
    done.complete(text.empty() ? std::nullopt : std::optional<std::string>(text.raw()));
  });
  co_return co_await done;
}

bool AppWindow::openUrl(std::string url) {
  // Links may come from servers: only web and mail addresses are handed to
  // the system, never a local file or program.
  const char* scheme = g_uri_peek_scheme(url.c_str());
  const std::string_view name = scheme ? scheme : "";
  if (name != "http" && name != "https" && name != "mailto") {
    Log::w(kTag, "not opened, unsupported address: " + url);
    return false;
  }
  // The system's browser would leave this machine in a test run.
  if (name != "mailto" && !loopback::allowsUrl(url, "browser")) return false;
  PluginResult result = invokePlugin("url_launcher", "launch", g_variant_new("(s)", url.c_str()));
  // Anything other than a "(b)" answer from the plugin counts as not opened.
  if (!result.ok || !result.value ||
      !g_variant_is_of_type(result.value.get(), G_VARIANT_TYPE("(b)")))
    return false;
  gboolean launched = FALSE;
  g_variant_get(result.value.get(), "(b)", &launched);
  return launched;
}

}  // namespace vorlix

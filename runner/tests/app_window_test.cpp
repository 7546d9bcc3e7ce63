// The GTK window of the application: navigation, redraws, dialogs and file
// choosers. Needs a display (CTest runs it under xvfb-run).

#include "ui/gtk/app_window.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/main.h>
#include <gtkmm/revealer.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "embed/plugin_registry.h"
#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

using namespace std::chrono_literals;

// A screen controller that counts its first-frame calls and redraws; onWillPop answers with
// mayLeave, so a test can refuse a goBack.
class TestController : public ScreenController {
 public:
  explicit TestController(std::string name) : name(std::move(name)) {}
  void onFirstFrame() override { ++firstFrames; }
  bool onWillPop() override { return mayLeave; }

  std::string name;
  bool mayLeave = true;
  int firstFrames = 0;
  int redraws = 0;
  // Written by TestPage's destructor: true when the page had no controller any more by the time it
  // was destroyed.
  bool pageDetachedBeforeDeletion = false;
};

class TestPage : public Page {
 public:
  explicit TestPage(std::shared_ptr<TestController> controller)
      : Page(controller), _watched(controller) {}
  // controller() is null once the window has detached the page, so this records whether detaching
  // came before the widgets were deleted.
  ~TestPage() override {
    // The window detaches the page before its widgets go.
    if (auto watched = _watched.lock()) watched->pageDetachedBeforeDeletion = !controller();
  }
  void redraw() override {
    if (auto* c = controllerAs<TestController>()) ++c->redraws;
  }

 private:
  // Held weakly so the page never keeps its controller alive; when the controller is gone, nothing
  // is recorded.
  std::weak_ptr<TestController> _watched;
};

// Pairs TestPage with TestController during static initialisation, before any test opens a screen.
[[maybe_unused]] const bool registered = registerScreen<TestPage, TestController>();

// Drains every pending event again and again for the whole period, with a 2 ms sleep between
// rounds, so timers that fall due inside the period fire; it always takes the full time.
void pump(std::chrono::milliseconds atMost = 200ms) {
  const auto end = std::chrono::steady_clock::now() + atMost;
  while (std::chrono::steady_clock::now() < end) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(2000);
  }
}

// Runs one non-blocking iteration per round until done() holds or the time is up; it returns
// done() once more so a condition met in the last round still counts.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds atMost = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + atMost;
  while (!done() && std::chrono::steady_clock::now() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return done();
}

// Runs a task to its end and keeps its result.
template <class T>
struct Outcome {
  // Empty until the task ends; this tells "not finished" apart from a finished result that is
  // itself empty, such as an std::any without a value.
  std::optional<T> value;
};

template <class T>
Task<void> collect(Task<T> task, Outcome<T>* outcome) {
  outcome->value = co_await task;
}

// Returns the first visible Gtk::Dialog among all top-level windows, or null, which is how the
// tests check that a dialog has gone.
Gtk::Dialog* openDialog() {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (auto* dialog = dynamic_cast<Gtk::Dialog*>(window); dialog && dialog->get_visible())
      return dialog;
  }
  return nullptr;
}

// Depth-first search that checks the widget itself before its children and returns the first
// match.
template <class W>
W* findChild(Gtk::Widget* widget) {
  if (auto* found = dynamic_cast<W*>(widget)) return found;
  if (auto* container = dynamic_cast<Gtk::Container*>(widget)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (auto* found = findChild<W>(child)) return found;
    }
  }
  return nullptr;
}

// Collects spin buttons in tree order; the time-picker test relies on hours coming before minutes.
std::vector<Gtk::SpinButton*> spinButtons(Gtk::Widget* widget) {
  std::vector<Gtk::SpinButton*> all;
  std::function<void(Gtk::Widget*)> walk = [&](Gtk::Widget* w) {
    if (auto* spin = dynamic_cast<Gtk::SpinButton*>(w)) all.push_back(spin);
    if (auto* container = dynamic_cast<Gtk::Container*>(w))
      for (Gtk::Widget* child : container->get_children()) walk(child);
  };
  walk(widget);
  return all;
}

class AppWindowTest : public ::testing::Test {
 protected:
  // The AppWindow is managed, so the outer window owns it; resetting the window in TearDown
  // destroys both. The root screen is shown and events are pumped before each test body.
  void SetUp() override {
    window = std::make_unique<Gtk::Window>();
    appWindow = Gtk::manage(new AppWindow());
    window->add(*appWindow);
    window->set_default_size(800, 600);
    window->show_all();
    root = std::make_shared<TestController>("root");
    appWindow->showRoot(root);
    pump();
  }
  void TearDown() override {
    window.reset();
    // The plug-in registry and the scripted file answer are cleared so no test leaks handlers or
    // answers into the next.
    PluginRegistry::instance().reset();
    unsetenv("VORLIX_TEST_FILE_DIALOG_ANSWER");
    pump(50ms);
  }

  Task<void> openScreen(std::shared_ptr<TestController> screen, Outcome<std::any>* outcome) {
    return collect(appWindow->open(std::move(screen)), outcome);
  }

  std::unique_ptr<Gtk::Window> window;
  AppWindow* appWindow = nullptr;
  std::shared_ptr<TestController> root;
};

TEST_F(AppWindowTest, ScreensOpenAndCloseWithResultsAndTheStartScreenStays) {
  auto first = std::make_shared<TestController>("first");
  auto second = std::make_shared<TestController>("second");
  Outcome<std::any> firstResult, secondResult;
  // open puts the screen on the stack before its task first waits, so right after the two spawns
  // the depth is 3: root, first and second.
  spawn(openScreen(first, &firstResult));
  spawn(openScreen(second, &secondResult));
  ASSERT_EQ(appWindow->depth(), 3u);
  EXPECT_TRUE(first->isShown() && second->isShown());

  // The value passed to close becomes the opener's result: std::any(7) reaches secondResult as 7.
  second->window()->close(*second, std::any(7));
  ASSERT_TRUE(pumpUntil([&] { return secondResult.value.has_value(); }));
  EXPECT_EQ(std::any_cast<int>(*secondResult.value), 7);
  EXPECT_FALSE(second->isShown());

  // With mayLeave false, onWillPop refuses, so goBack leaves the depth at 2 and the opener keeps
  // waiting.
  first->mayLeave = false;
  appWindow->goBack();
  pump(50ms);
  EXPECT_EQ(appWindow->depth(), 2u);
  EXPECT_FALSE(firstResult.value.has_value());
  first->mayLeave = true;
  appWindow->goBack();
  ASSERT_TRUE(pumpUntil([&] { return firstResult.value.has_value(); }));
  // A screen left by goBack ends its opener with an empty std::any: the outer optional is filled,
  // but the any inside has no value.
  EXPECT_FALSE(firstResult.value->has_value());

  // The start screen neither goes back nor closes.
  appWindow->goBack();
  // Neither goBack nor close on the root changes anything, so the depth stays 1.
  appWindow->close(*root, std::any(1));
  pump(50ms);
  EXPECT_EQ(appWindow->depth(), 1u);
  EXPECT_TRUE(root->isShown());
  EXPECT_TRUE(first->pageDetachedBeforeDeletion);
  EXPECT_TRUE(second->pageDetachedBeforeDeletion);
}

TEST_F(AppWindowTest, ReplacingAndBackToHomeEndEveryWaitingOpener) {
  auto first = std::make_shared<TestController>("first");
  auto second = std::make_shared<TestController>("second");
  auto third = std::make_shared<TestController>("third");
  Outcome<std::any> firstResult, secondResult, thirdResult;
  spawn(openScreen(first, &firstResult));
  // replace ends first's opener with an empty result, and second takes first's place, so the depth
  // stays 2.
  spawn(collect(appWindow->replace(*first, second), &secondResult));
  ASSERT_TRUE(pumpUntil([&] { return firstResult.value.has_value(); }));
  EXPECT_FALSE(firstResult.value->has_value());
  EXPECT_FALSE(first->isShown());
  EXPECT_EQ(appWindow->depth(), 2u);

  spawn(openScreen(third, &thirdResult));
  // backToHome pops every screen above the root, and each waiting opener ends with an empty
  // result.
  appWindow->backToHome();
  ASSERT_TRUE(
      pumpUntil([&] { return secondResult.value.has_value() && thirdResult.value.has_value(); }));
  EXPECT_FALSE(secondResult.value->has_value());
  EXPECT_FALSE(thirdResult.value->has_value());
  EXPECT_EQ(appWindow->depth(), 1u);
}

TEST_F(AppWindowTest, RedrawsComeTogetherAndFirstFrameWorkRunsOnceAfterDrawing) {
  EXPECT_TRUE(pumpUntil([&] { return root->firstFrames == 1; }));
  const int before = root->redraws;
  // Three update requests in a row give one redraw, and it only happens after control returns to
  // the main loop.
  root->updateMe();
  root->updateMe();
  root->updateMe();
  EXPECT_EQ(root->redraws, before);  // not inside the caller
  pump(50ms);
  EXPECT_EQ(root->redraws, before + 1);

  auto closed = std::make_shared<TestController>("closed");
  Outcome<std::any> result;
  spawn(openScreen(closed, &result));
  // Closed before its first frame: the page is drawn once when it is built, but onFirstFrame never
  // runs, and updateMe after closing causes no redraw.
  closed->window()->close(*closed, {});
  closed->updateMe();
  pump(100ms);
  EXPECT_EQ(closed->redraws, 1);  // the first drawing only
  EXPECT_EQ(closed->firstFrames, 0);
  EXPECT_EQ(root->firstFrames, 1);
}

TEST_F(AppWindowTest, DialogsAnswerWithoutANestedMainLoop) {
  Outcome<bool> confirmed;
  // The answer comes through response() while the test pumps its own loop, so showOkCancel hands
  // back a task rather than blocking in a nested loop.
  spawn(collect(appWindow->showOkCancel({"Löschen?", "Wirklich?", "Löschen", "Abbrechen", true}),
                &confirmed));
  Gtk::Dialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  // The dialog is transient for the top-level window that holds the AppWindow.
  EXPECT_EQ(dialog->get_transient_for(), window.get());
  Gtk::Widget* ok = dialog->get_widget_for_response(Gtk::RESPONSE_OK);
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->get_style_context()->has_class("destructive-action"));
  EXPECT_EQ(dynamic_cast<Gtk::Button*>(ok)->get_label(), "Löschen");
  dialog->response(Gtk::RESPONSE_OK);
  ASSERT_TRUE(pumpUntil([&] { return confirmed.value.has_value(); }));
  EXPECT_TRUE(*confirmed.value);

  Outcome<bool> closedByWindow;
  spawn(collect(appWindow->showOkCancel({"Frage", ""}), &closedByWindow));
  ASSERT_NE(openDialog(), nullptr);
  // A dialog closed by the window manager answers false, the same as a cancel.
  openDialog()->response(Gtk::RESPONSE_DELETE_EVENT);
  ASSERT_TRUE(pumpUntil([&] { return closedByWindow.value.has_value(); }));
  EXPECT_FALSE(*closedByWindow.value);

  Outcome<std::optional<std::string>> text;
  spawn(collect(appWindow->showTextInput({"Name", "Wie?", "alt"}), &text));
  ASSERT_NE(openDialog(), nullptr);
  auto* entry = findChild<Gtk::Entry>(openDialog());
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->get_text(), "alt");
  entry->set_text("Jürgen");
  openDialog()->response(Gtk::RESPONSE_OK);
  ASSERT_TRUE(pumpUntil([&] { return text.value.has_value(); }));
  EXPECT_EQ(*text.value, std::optional<std::string>("Jürgen"));

  Outcome<std::optional<std::string>> cancelled;
  spawn(collect(appWindow->showTextInput({"Name", "", "x"}), &cancelled));
  ASSERT_NE(openDialog(), nullptr);
  openDialog()->response(Gtk::RESPONSE_CANCEL);
  ASSERT_TRUE(pumpUntil([&] { return cancelled.value.has_value(); }));
  // A cancelled text input gives nullopt, and the dialog is gone once events have been pumped.
  EXPECT_EQ(*cancelled.value, std::nullopt);
  pump(50ms);
  EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(AppWindowTest, DateAndTimePickersGiveBackWhatTheyShow) {
  Outcome<std::optional<CalendarDate>> date;
  spawn(collect(appWindow->pickDate(CalendarDate{2024, 2, 29}), &date));
  ASSERT_NE(openDialog(), nullptr);
  auto* calendar = findChild<Gtk::Calendar>(openDialog());
  ASSERT_NE(calendar, nullptr);
  // Gtk::Calendar counts months from 0, while CalendarDate uses 1-based months, so this selection
  // comes back as month 12.
  calendar->select_month(11, 2025);  // December
  calendar->select_day(31);
  openDialog()->response(Gtk::RESPONSE_OK);
  ASSERT_TRUE(pumpUntil([&] { return date.value.has_value(); }));
  EXPECT_EQ(*date.value, (CalendarDate{2025, 12, 31}));

  Outcome<std::optional<CalendarDate>> unchanged;
  // Confirming without any change gives back the initial date, leap day included.
  spawn(collect(appWindow->pickDate(CalendarDate{2024, 2, 29}), &unchanged));
  ASSERT_NE(openDialog(), nullptr);
  openDialog()->response(Gtk::RESPONSE_OK);
  ASSERT_TRUE(pumpUntil([&] { return unchanged.value.has_value(); }));
  EXPECT_EQ(*unchanged.value, (CalendarDate{2024, 2, 29}));

  Outcome<std::optional<TimeOfDay>> time;
  spawn(collect(appWindow->pickTime(TimeOfDay{23, 5}), &time));
  ASSERT_NE(openDialog(), nullptr);
  auto spins = spinButtons(openDialog());
  ASSERT_EQ(spins.size(), 2u);
  EXPECT_EQ(spins[0]->get_text(), "23");
  // The minute field is zero-padded, so 5 shows as "05".
  EXPECT_EQ(spins[1]->get_text(), "05");
  // pickTime reads the text typed into the field on OK, even though the spin button has not taken
  // it as its value yet.
  spins[1]->set_text("59");  // typed, not yet confirmed by the field
  openDialog()->response(Gtk::RESPONSE_OK);
  ASSERT_TRUE(pumpUntil([&] { return time.value.has_value(); }));
  EXPECT_EQ(*time.value, (TimeOfDay{23, 59}));
}

TEST_F(AppWindowTest, SnackBarShowsTheLatestMessageForItsDurationThenLeavesTheLayout) {
  auto* revealer = findChild<Gtk::Revealer>(appWindow);
  ASSERT_NE(revealer, nullptr);
  auto* label = findChild<Gtk::Label>(revealer);
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(revealer->get_visible());

  // The second message replaces the first before the first's 100 ms are up; the first message's
  // timer must not hide it, and after its own 400 ms the revealer is hidden and leaves the layout.
  appWindow->showMessage("erste", 100ms);
  pump(50ms);
  appWindow->showMessage("Die Datei wurde gespeichert in: a.txt", 400ms);
  pump(150ms);  // the first message's time is over, the second stays
  EXPECT_TRUE(revealer->get_visible());
  EXPECT_TRUE(revealer->get_reveal_child());
  EXPECT_EQ(label->get_text(), "Die Datei wurde gespeichert in: a.txt");
  EXPECT_TRUE(pumpUntil([&] { return !revealer->get_visible(); }, 3000ms));
}

// Stands in for the URL launcher's method handler: it records the single string argument and
// answers (true).
GVariant* recordLaunch(VorlixPluginRegistrar*, const gchar*, GVariant* args, GError**,
                       gpointer data) {
  const gchar* url = nullptr;
  g_variant_get(args, "(&s)", &url);
  static_cast<std::vector<std::string>*>(data)->push_back(url);
  return g_variant_new("(b)", TRUE);
}

TEST_F(AppWindowTest, OnlyWebAndMailAddressesReachTheUrlLauncher) {
  std::vector<std::string> launched;
  vorlix_plugin_registrar_set_method_handler(
      PluginRegistry::instance().registrarFor("url_launcher"), recordLaunch, &launched, nullptr);
  EXPECT_TRUE(appWindow->openUrl("https://vorlix.net/hilfe"));
  EXPECT_TRUE(appWindow->openUrl("mailto:info@vorlix.net"));
  // Refused addresses never reach the handler, so only the https and mailto addresses end up in
  // launched.
  for (const char* refused : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", ""})
    EXPECT_FALSE(appWindow->openUrl(refused)) << refused;
  EXPECT_EQ(launched,
            (std::vector<std::string>{"https://vorlix.net/hilfe", "mailto:info@vorlix.net"}));

  // With no handler registered, even a web address gives false.
  PluginRegistry::instance().reset();
  EXPECT_FALSE(appWindow->openUrl("https://vorlix.net/"));
}

TEST_F(AppWindowTest, ScriptedFileAnswersStandInForTheChoosers) {
  const auto folder = std::filesystem::temp_directory_path();
  // The environment variable scripts the chooser's answer: a folder gives that folder joined with
  // the suggested file name, a file path is returned as it is, and an empty text counts as
  // cancelled.
  setenv("VORLIX_TEST_FILE_DIALOG_ANSWER", folder.c_str(), 1);
  Outcome<std::optional<std::filesystem::path>> saved, opened;
  spawn(collect(appWindow->chooseFileToSave("Vorlix-a-b.txt", {}), &saved));
  ASSERT_TRUE(pumpUntil([&] { return saved.value.has_value(); }));
  EXPECT_EQ(*saved.value, std::optional(folder / "Vorlix-a-b.txt"));

  setenv("VORLIX_TEST_FILE_DIALOG_ANSWER", "/some/wallet.txt", 1);
  spawn(collect(appWindow->chooseFileToOpen("Wallet", "txt"), &opened));
  ASSERT_TRUE(pumpUntil([&] { return opened.value.has_value(); }));
  EXPECT_EQ(*opened.value, std::optional(std::filesystem::path("/some/wallet.txt")));

  setenv("VORLIX_TEST_FILE_DIALOG_ANSWER", "", 1);
  Outcome<std::optional<std::filesystem::path>> cancelled;
  spawn(collect(appWindow->chooseFileToOpen("Wallet", "txt"), &cancelled));
  ASSERT_TRUE(pumpUntil([&] { return cancelled.value.has_value(); }));
  EXPECT_EQ(*cancelled.value, std::nullopt);
}

}  // namespace
}  // namespace vorlix

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // gtk_init_check fails when there is no display, and the run ends with 1 instead of crashing in
  // the first test.
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  // Sets up gtkmm's wrapping of GTK types, which the dynamic_casts to gtkmm widget classes depend
  // on.
  Gtk::Main::init_gtkmm_internals();
  return RUN_ALL_TESTS();
}

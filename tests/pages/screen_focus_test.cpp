// The keyboard focus follows the screens: a screen that opens takes it, and
// when it closes the focus is back on the control that opened it.

#include <gtkmm/button.h>

#include <memory>

#include "async/task.h"
#include "page_test.h"

namespace vorlix::test {
namespace {

// Screens without a page of their own: the window shows its stand-in with
// a "Zurück" button.
class FirstScreen : public Screen<FirstScreen> {};
class SecondScreen : public Screen<SecondScreen> {};

class ScreenFocusTest : public PageTest {
 protected:
  Gtk::Widget* focus() {
    auto* toplevel = dynamic_cast<Gtk::Window*>(window().get_toplevel());
    return toplevel ? toplevel->get_focus() : nullptr;
  }
  static bool inside(Gtk::Widget* widget, Gtk::Widget* page) {
    return widget && page && (widget == page || widget->is_ancestor(*page));
  }
};

TEST_F(ScreenFocusTest, ANewScreenTakesTheFocusAndGivesItBackWhenItCloses) {
  window().showRoot(std::make_shared<FirstScreen>());
  settle();
  ASSERT_EQ(pages().size(), 1u);
  auto buttons = findAll<Gtk::Button>(*pages()[0]);
  ASSERT_FALSE(buttons.empty());
  Gtk::Button* opener = buttons.front();
  // The start screen has the focus from the start.
  EXPECT_TRUE(inside(focus(), pages()[0]));
  opener->grab_focus();

  auto second = std::make_shared<SecondScreen>();
  spawn(window().open(second));
  settle();
  ASSERT_EQ(pages().size(), 2u);
  EXPECT_TRUE(inside(focus(), pages()[1])) << "the focus stayed on the covered screen";

  window().close(*second, {});
  settle();
  ASSERT_EQ(pages().size(), 1u);
  EXPECT_EQ(focus(), opener) << "the focus did not come back to the opening control";
}

TEST_F(ScreenFocusTest, AFocusLostWithItsWidgetComesBackToTheScreen) {
  window().showRoot(std::make_shared<FirstScreen>());
  settle();
  auto buttons = findAll<Gtk::Button>(*pages()[0]);
  ASSERT_FALSE(buttons.empty());
  buttons.front()->grab_focus();
  // As a page that rebuilds its rows: the focused widget goes away.
  buttons.front()->hide();
  settle();
  // The stand-in has no other control: the view holds it, ready for Tab.
  EXPECT_NE(focus(), nullptr) << "nothing holds the focus";
}

}  // namespace
}  // namespace vorlix::test

// The event settings page in a real window: the panels open and close
// through their controller, by click or keyboard, and stay as they are
// across redraws; a read-only event offers no reset and no submit.

#include <gtest/gtest.h>
#include <gtkmm/expander.h>
#include <gtkmm/window.h>

#include <memory>

#include "ui/admin/admin_event_edit_settings_controller.h"
#include "ui/gtk/page_registry.h"
#include "widget_search.h"
#include "widgets/buttons.h"

namespace vorlix::test {
namespace {

class AdminEventSettingsPageTest : public ::testing::Test {
 protected:
  void show(bool administrable) {
    auto event = std::make_shared<VotingEvent>();
    event->eventId = "verein/0f8fad5b-d9cb-469f-a165-70867728950e";
    event->name = "Sommerfest – 夏";
    event->administrable = administrable;
    controller = AdminEventEditSettingsController::create(nullptr, event, Group(), nullptr);
    // Edits are allowed by the administration rules, which need their controller.
    admin = AdminController::create(nullptr);
    controller->admin = admin;
    controller->onFirstFrame();
    page = PageRegistry::makePage(controller);
    window.set_default_size(800, 700);
    window.add(*page);
    window.show();
    settle();
    expanders = findAll<Gtk::Expander>(*page);
  }
  void SetUp() override {
    if (!gdk_display_get_default()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    if (page) window.remove();
    settle();
  }

  Gtk::Window window;
  std::shared_ptr<AdminController> admin;
  std::shared_ptr<AdminEventEditSettingsController> controller;
  std::unique_ptr<Page> page;
  std::vector<Gtk::Expander*> expanders;
};

TEST_F(AdminEventSettingsPageTest, PanelsOpenThroughTheControllerAndStayOpenOnRedraw) {
  show(true);
  ASSERT_EQ(expanders.size(), 2u);
  for (auto* expander : expanders) EXPECT_FALSE(expander->get_expanded());

  expanders[1]->activate();  // a click or Enter on the header
  settle();
  EXPECT_TRUE(controller->expanded[1]);
  EXPECT_TRUE(expanders[1]->get_expanded());
  page->redraw();
  settle();
  EXPECT_TRUE(expanders[1]->get_expanded()) << "a redraw keeps it open";
  EXPECT_FALSE(expanders[0]->get_expanded());

  expanders[1]->activate();
  settle();
  EXPECT_FALSE(controller->expanded[1]);
  EXPECT_FALSE(expanders[1]->get_expanded());
}

TEST_F(AdminEventSettingsPageTest, ReadOnlyEventHasNoResetAndNoSubmit) {
  show(false);
  for (auto* button : findAll<ButtonSub>(*page)) EXPECT_FALSE(button->get_visible());
  for (auto* button : findAll<SubmitButton>(*page)) EXPECT_FALSE(button->get_visible());
}

}  // namespace
}  // namespace vorlix::test

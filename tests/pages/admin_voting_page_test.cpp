// The voting editor's page in a real window, driven through its widgets:
// an option box opened, filled and confirmed, moved by its buttons; the
// read-only mode with the status button; every control named.

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/voting_server.h"
#include "ui/admin/admin_controller.h"
#include "ui/admin/admin_voting_controller.h"
#include "ui/gtk/page.h"
#include "ui/gtk/page_registry.h"
#include "page_test.h"
#include "widget_search.h"

namespace vorlix::test {
namespace {

// Returns the first visible widget of type T whose accessible name equals name, or nullptr. Hidden
// widgets with the same name are skipped.
template <class T>
T* named(Gtk::Widget& root, const std::string& name) {
  for (auto* widget : findAll<T>(root))
    if (widget->get_accessible()->get_name() == name && widget->is_visible()) return widget;
  return nullptr;
}

class AdminVotingPageTest : public ::testing::Test {
 protected:
  // Skips on gDisplay, which main sets from gtk_init_check. The event is marked administrable
  // before any page is built from it.
  void SetUp() override {
    if (!gDisplay) GTEST_SKIP() << "no display";
    admin = AdminController::create(std::make_shared<VotingServer>());
    event = std::make_shared<VotingEvent>();
    event->eventId = "verein/ölmühle";
    event->name = "Klausur in der Ölmühle";
    event->administrable = true;
  }
  // The page is taken out of the window before it is destroyed, and the loop runs once more. When
  // show() never ran, page is null and nothing is done.
  void TearDown() override {
    if (page) {
      window.remove();
      page.reset();
      settle();
    }
  }

  // nullopt builds the controller for a new voting, which opens in edit mode; a given voting opens
  // read-only, as the two tests assert.
  void show(std::optional<Voting> voting) {
    controller = AdminVotingController::create(nullptr, event, nullptr, std::move(voting));
    page = PageRegistry::makePage(controller);
    window.set_default_size(900, 700);
    window.add(*page);
    window.show();
    redraw();
  }
  void redraw() {
    page->redraw();
    settle();
  }

  Gtk::Window window;
  std::shared_ptr<AdminController> admin;
  std::shared_ptr<VotingEvent> event;
  std::shared_ptr<AdminVotingController> controller;
  std::unique_ptr<Page> page;
};

TEST_F(AdminVotingPageTest, OptionBoxIsFilledConfirmedAndMovedThroughItsWidgets) {
  show(std::nullopt);
  ASSERT_TRUE(controller->editMode);
  Gtk::Button* add = named<Gtk::Button>(*page, "Position hinzufügen");
  ASSERT_NE(add, nullptr);
  // Boxes are added in the order "Zweite Wahl", then "Erste Wahl". The confirm button's name uses
  // the current option count, so the new box is already counted: the first pass looks for
  // "Position 1 übernehmen", the second for "Position 2 übernehmen".
  for (const char* title : {"Zweite Wahl", "Erste Wahl"}) {
    add->clicked();
    redraw();
    auto* field = named<Gtk::TextView>(*page, "Titel");
    ASSERT_NE(field, nullptr) << "the new box shows its fields";
    // The focus arrives through the main loop, so the check waits for it instead of reading it
    // once.
    EXPECT_TRUE(settleUntil([field] { return field->is_focus(); }))
        << "a new box takes the focus";
    field->get_buffer()->set_text(title);
    settle();
    auto* confirm = named<Gtk::Button>(*page, "Position " +
                                                  std::to_string(controller->voting.options.size()) +
                                                  " übernehmen");
    ASSERT_NE(confirm, nullptr);
    confirm->clicked();
    redraw();
  }
  ASSERT_EQ(controller->voting.options.size(), 2u);
  EXPECT_EQ(controller->voting.options[1].name, "Erste Wahl");
  // Confirming ends the box's edit state; its name is in the controller from then on.
  EXPECT_FALSE(controller->voting.options[1].edit);

  // The move button of the second box puts it first.
  auto* up = named<Gtk::Button>(*page, "Erste Wahl nach oben (Alt+Pfeil hoch)");
  ASSERT_NE(up, nullptr);
  // The first box's up button is insensitive, since nothing is above it.
  EXPECT_EQ(named<Gtk::Button>(*page, "Zweite Wahl nach oben (Alt+Pfeil hoch)")->get_sensitive(),
            false);
  up->clicked();
  redraw();
  EXPECT_EQ(controller->voting.options[0].name, "Erste Wahl");

  // The type drop-down and the title field reach the controller.
  auto* type = named<Gtk::ComboBoxText>(*page, "Art der Abstimmung");
  ASSERT_NE(type, nullptr);
  // Selecting by id reaches voting.type only after the loop has run the change handler.
  type->set_active_id("consensus-3");
  settle();
  EXPECT_EQ(controller->voting.type, "consensus-3");

  // Every button shown has a name for screen readers.
  for (auto* button : findAll<Gtk::Button>(*page)) {
    // Only visible buttons are checked for an accessible name.
    if (!button->is_visible()) continue;
    EXPECT_FALSE(std::string(button->get_accessible()->get_name()).empty())
        << "unnamed button: " << std::string(button->get_label());
  }
}

// An existing voting with status "idle" and one option. The read-only page shows the start button
// and no save button. "Bearbeiten" switches to edit mode, where each option gets "<name>
// bearbeiten" and the start button goes away.
TEST_F(AdminVotingPageTest, ExistingVotingOpensReadOnlyWithItsStatusButton) {
  Voting voting;
  voting.id = "b2c1d7e0-1111-4a2b-9c3d-0123456789ab";
  voting.title = "Σύνοδος – Haushalt";
  voting.status = "idle";
  voting.type = "single-choice";
  VotingOption option;
  option.id = "0";
  option.name = "Annehmen";
  voting.options.push_back(option);
  show(voting);
  EXPECT_FALSE(controller->editMode);
  auto* status = named<Gtk::Button>(*page, "Abstimmung starten");
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->get_sensitive());
  EXPECT_EQ(named<Gtk::Button>(*page, "Speichern"), nullptr) << "no save in read-only mode";
  auto* edit = named<Gtk::Button>(*page, "Bearbeiten");
  ASSERT_NE(edit, nullptr);
  edit->clicked();
  redraw();
  EXPECT_TRUE(controller->editMode);
  EXPECT_NE(named<Gtk::Button>(*page, "Annehmen bearbeiten"), nullptr);
  EXPECT_EQ(named<Gtk::Button>(*page, "Abstimmung starten"), nullptr);
}

}  // namespace
}  // namespace vorlix::test

// The ballot page and the voting list page in a real window, driven through
// their widgets as a click would: the vote pop-up with long option ids, and
// the status icon of a counted voting.

#include <atkmm/stateset.h>
#include <gtest/gtest.h>
#include <gtkmm/container.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

#include "objects/account.h"
#include "ui/gtk/page.h"
#include "ui/gtk/page_registry.h"
#include "ui/voting/gtk/vote_popup.h"
#include "ui/voting/voting_controller.h"
#include "ui/voting/voting_list_controller.h"
#include "widget_search.h"
#include "widgets/voting_icon_widget.h"
#include "widgets/voting_status_icon.h"

namespace vorlix::test {
namespace {

// Option ids as servers that make UUIDs send them: too long for the text
// object's own buffer, so a freed id shows as a garbled one.
const std::vector<std::string> kOptionIds = {"0f8fad5b-d9cb-469f-a165-70867728950e",
                                             "7c9e6679-7425-40de-944b-e07fc1f90ae7",
                                             "e4eaaaf2-d142-11e1-b3e4-080027620cdd"};

VotingIconWidget* buttonNamed(Gtk::Widget& root, const std::string& spoken) {
  for (auto* button : findAll<VotingIconWidget>(root))
    if (button->get_accessible()->get_name() == spoken) return button;
  return nullptr;
}

VotingIconWidget* buttonLabelled(Gtk::Widget& root, const std::string& label) {
  for (auto* button : findAll<VotingIconWidget>(root))
    if (button->look().label == label) return button;
  return nullptr;
}

// Runs the main loop until the widget has drawn a frame.
void waitForFrame(Gtk::Widget& widget) {
  bool drawn = false;
  auto connection = widget.signal_draw().connect(
      [&drawn](const Cairo::RefPtr<Cairo::Context>&) {
        drawn = true;
        return false;
      },
      false);
  widget.queue_draw();
  for (int i = 0; i < 500 && !drawn; ++i) {
    Gtk::Main::iteration(false);
    g_usleep(2000);
  }
  connection.disconnect();
  EXPECT_TRUE(drawn);
}

// A page shown in a window of its own for the length of one test.
class Shown {
 public:
  explicit Shown(const std::shared_ptr<ScreenController>& controller)
      : page(PageRegistry::makePage(controller)) {
    window.set_default_size(900, 700);
    window.add(*page);
    window.show();
    page->redraw();
    settle();
  }
  ~Shown() {
    window.remove();
    settle();
  }
  // The controller has no window in these tests: the page redraws when told.
  void redraw() {
    page->redraw();
    settle();
  }

  Gtk::Window window;
  std::unique_ptr<Page> page;
};

std::shared_ptr<Voting> ballotWithLongIds(const std::string& type) {
  auto voting = std::make_shared<Voting>();
  voting->id = "3b241101-e2bb-4255-8caf-4136c566a962";
  voting->type = type;
  voting->status = "open";
  voting->title = "Haushalt";
  const char* names[] = {"Neue Vereinsfahne", "Sommerfest", "Beitragserhöhung"};
  for (size_t i = 0; i < kOptionIds.size(); ++i) {
    VotingOption option;
    option.id = kOptionIds[i];
    option.name = names[i];
    voting->options.push_back(option);
  }
  return voting;
}

TEST(BallotPage, AValueChosenInThePopupIsTakenForTheOptionsLongId) {
  for (const char* type : {"consensus-5", "consensus-10"}) {
    SCOPED_TRACE(type);
    auto voting = ballotWithLongIds(type);
    auto controller =
        VotingController::create(std::make_shared<Account>(), false, nullptr, voting, {});
    Shown shown(controller);

    VotingIconWidget* opener =
        buttonNamed(*shown.page, "Sommerfest: Widerstandspunkte ?, Auswahl öffnen");
    ASSERT_NE(opener, nullptr);
    opener->clicked();
    shown.redraw();
    ASSERT_EQ(controller->popupOptionId, kOptionIds[1]);

    auto popups = findAll<VotePopup>(*shown.page);
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_TRUE(popups[0]->is_visible());
    VotingIconWidget* three = buttonLabelled(*popups[0], "3");
    ASSERT_NE(three, nullptr);
    three->clicked();
    shown.redraw();

    EXPECT_EQ(controller->votes(), (std::vector<Vote>{{kOptionIds[1], 3}}));
    EXPECT_FALSE(controller->popupOptionId);
    EXPECT_FALSE(popups[0]->is_visible());
    EXPECT_NE(buttonNamed(*shown.page, "Sommerfest: Widerstandspunkte 3, Auswahl öffnen"), nullptr);
  }
}

bool checked(Gtk::Widget& widget) {
  auto states = widget.get_accessible()->get_state_set();
  return states->contains_state(Atk::STATE_CHECKED);
}

TEST(BallotPage, TheAnswerButtonsTellWhichAnswerIsChosen) {
  auto voting = ballotWithLongIds("yes-no-rating");
  auto controller =
      VotingController::create(std::make_shared<Account>(), false, nullptr, voting, {});
  Shown shown(controller);
  VotingIconWidget* yes = buttonNamed(*shown.page, "Sommerfest: Ja");
  VotingIconWidget* no = buttonNamed(*shown.page, "Sommerfest: NEIN");
  ASSERT_NE(yes, nullptr);
  ASSERT_NE(no, nullptr);
  EXPECT_EQ(no->get_accessible()->get_role(), Atk::ROLE_TOGGLE_BUTTON);
  EXPECT_FALSE(checked(*yes));
  EXPECT_FALSE(checked(*no));
  EXPECT_NE(buttonNamed(*shown.page, "Sommerfest: Deine Zustimmung ?"), nullptr);

  no->clicked();
  shown.redraw();
  EXPECT_TRUE(checked(*no));
  EXPECT_FALSE(checked(*yes));
  EXPECT_NE(buttonNamed(*shown.page, "Sommerfest: Deine Zustimmung NEIN"), nullptr);

  yes->clicked();
  shown.redraw();
  EXPECT_TRUE(checked(*yes));
  EXPECT_FALSE(checked(*no));
  // The other options' answers stay open.
  EXPECT_FALSE(checked(*buttonNamed(*shown.page, "Neue Vereinsfahne: Ja")));
}

TEST(BallotPage, ThePopupIsADialogThatKeepsTheFocus) {
  auto voting = ballotWithLongIds("consensus-10");
  auto controller =
      VotingController::create(std::make_shared<Account>(), false, nullptr, voting, {});
  Shown shown(controller);
  buttonNamed(*shown.page, "Sommerfest: Widerstandspunkte ?, Auswahl öffnen")->clicked();
  shown.redraw();
  auto popups = findAll<VotePopup>(*shown.page);
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(popups[0]->get_accessible()->get_role(), Atk::ROLE_DIALOG);
  EXPECT_EQ(popups[0]->get_accessible()->get_name(), "Sommerfest");
  // Its buttons say the value alone; the dialog names the option.
  EXPECT_NE(buttonNamed(*popups[0], "7 Widerstandspunkte"), nullptr);
  // Twelve buttons: Tab goes round them, forwards and backwards.
  for (auto direction : {Gtk::DIR_TAB_FORWARD, Gtk::DIR_TAB_BACKWARD}) {
    for (int i = 0; i < 30; ++i) {
      ASSERT_TRUE(shown.window.child_focus(direction));
      Gtk::Widget* focus = shown.window.get_focus();
      ASSERT_NE(focus, nullptr);
      ASSERT_TRUE(focus->is_ancestor(*popups[0])) << "Tab left the pop-up after " << i;
    }
  }
}

TEST(VotingListPage, ACountedVotingShowsTheOutlinedBarChart) {
  auto list = VotingListController::create(nullptr, nullptr, {});
  auto voting = [](const char* id, const char* status) {
    auto record = std::make_shared<Voting>();
    record->id = id;
    record->status = status;
    record->title = std::string("Abstimmung ") + status;
    return record;
  };
  list->endedVotings = {voting("1", "closed"), voting("2", "finished")};
  list->listLoaded = true;
  Shown shown(list);
  waitForFrame(*shown.page);

  // Only the counted voting has a status icon; an ended one has none.
  auto icons = findAll<VotingStatusIconWidget>(*shown.page);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0]->icon(), (VotingStatusIcon{VotingStatusIcon::Symbol::barChartOutlined,
                                                VotingStatusIcon::Tint::green}));
  EXPECT_EQ(icons[0]->get_accessible()->get_name(), "ausgezählt");
  EXPECT_TRUE(icons[0]->get_style_context()->has_class("vorlix-status-green"));
}

}  // namespace
}  // namespace vorlix::test

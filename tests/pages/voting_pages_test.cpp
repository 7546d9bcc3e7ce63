// The ballot page and the voting list page in a real window, driven through
// their widgets as a click would: the vote pop-up with long option ids, and
// the status icon of a counted voting.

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

// The per-type rules of the ballot screen, without a window: row titles,
// which answer buttons an option card embeds, the trailing value, which
// button shows full colour, and the layout of the vote pop-up.

#include "ui/voting/voting_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/voting.h"
#include "ui/voting/voting_controller.h"

namespace vorlix {
namespace {

using Kind = TrailingControl::Kind;

// Checks the ballot screen's per-type rules on ballots built in memory, with no window. votingOf
// always names option "1" "Sommerfest", so expected accessible names can refer to it, and two
// helpers flatten button rows for whole-row comparison. A table covers each type with no answer
// given. Later tests set answers with setVoteValued or setVoteMulti and read back selection,
// labels and accessible names, vary ScreenShape for consensus-10, lay out the pop-up with
// votePopupLayout, and drive the pop-up state kept by VotingController.
Voting votingOf(const std::string& type, int options) {
  Voting voting;
  voting.type = type;
  for (int i = 0; i < options; ++i) {
    VotingOption option;
    option.id = std::to_string(i);
    option.name = i == 1 ? "Sommerfest" : "Option " + std::to_string(i);
    voting.options.push_back(option);
  }
  return voting;
}

// Flattens a row to its values so the whole row can be compared with one EXPECT_EQ against a
// vector literal.
std::vector<int64_t> valuesOf(const std::vector<AnswerButton>& buttons) {
  std::vector<int64_t> values;
  for (const auto& b : buttons) values.push_back(b.value);
  return values;
}

// Same as valuesOf, but for colour indices, which the screen sets apart from the values.
std::vector<int> coloursOf(const std::vector<AnswerButton>& buttons) {
  std::vector<int> colours;
  for (const auto& b : buttons) colours.push_back(b.colourIndex);
  return colours;
}

// Each row pairs a type and an option count with what optionInput must produce for option "0" when
// that option has no answer.
TEST(VotingInput, EachTypeHasItsRowTitleButtonsAndTrailingControl) {
  // height 0 goes with an empty button list. The abstention button has value -100 in every scale,
  // and its colour index is -100 in the consensus types but 0 in yes-no-rating.
  const struct {
    const char* type;
    int options;
    int requested;
    const char* rowTitle;
    int height;
    std::vector<int64_t> buttons;
    std::vector<int> colours;
    Kind trailing;
    bool popup;
  } cases[] = {
      {"yes-no-rating",
       3,
       3,
       "Deine Zustimmung",
       50,
       {1, 0, -100},
       {0, 0, 0},
       Kind::yesNoValue,
       false},
      {"consensus-3",
       3,
       3,
       "Deine Widerstand-Punkte",
       60,
       {0, 1, 2, -100},
       {0, 5, 10, -100},
       Kind::pointsValue,
       false},
      {"consensus-5",
       3,
       3,
       "Deine Widerstand-Punkte",
       60,
       {0, 1, 2, 3, 4, -100},
       {0, 2, 4, 7, 10, -100},
       Kind::pointsValue,
       true},
      {"consensus-10",
       3,
       3,
       "Deine Widerstand-Punkte",
       60,
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -100},
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -100},
       Kind::pointsValue,
       true},
      {"single-choice", 5, 1, "Deine Auswahl (max: 1)", 0, {}, {}, Kind::radio, false},
      {"single-choice", 1, 1, "Deine Auswahl", 0, {}, {}, Kind::radio, false},
      {"multiple-choice-2", 5, 2, "Deine Auswahl (max: 2)", 0, {}, {}, Kind::checkBox, false},
      {"multiple-choice-3", 3, 3, "Deine Auswahl", 0, {}, {}, Kind::checkBox, false},
      {"multiple-choice-all", 6, 6, "Deine Auswahl", 0, {}, {}, Kind::checkBox, false},
      {"ranking", 3, 0, "Deine Auswahl (max: 0)", 60, {}, {}, Kind::placeholder, false},
  };
  for (const auto& c : cases) {
    // single-choice appears twice with different option counts, so the trace names both to tell
    // failures apart.
    SCOPED_TRACE(std::string(c.type) + " with " + std::to_string(c.options));
    const Voting voting = votingOf(c.type, c.options);
    // "(max: n)" in the title appears only when requested is below the option count: single-choice
    // with 5 options shows "(max: 1)", with 1 option plain; ranking with 3 options requests 0 and
    // shows "(max: 0)".
    EXPECT_EQ(requestedVotesCount(voting), c.requested);
    // ScreenShape{} must count as having room, because consensus-10 expects all eleven value
    // buttons here, while {false, false} gets none in a later test.
    const OptionInput input = optionInput(voting, voting.options[0], "", ScreenShape{});
    EXPECT_EQ(input.rowTitle, c.rowTitle);
    EXPECT_EQ(input.embeddedRowHeight, c.height);
    EXPECT_EQ(valuesOf(input.buttons), c.buttons);
    EXPECT_EQ(coloursOf(input.buttons), c.colours);
    EXPECT_EQ(input.trailing.kind, c.trailing);
    EXPECT_EQ(input.trailing.opensPopup, c.popup);
    // With no answer the trailing control shows "?" whatever its kind.
    EXPECT_EQ(input.trailing.label, "?");
    for (const auto& b : input.buttons) EXPECT_FALSE(b.selected) << "no entry: all half opacity";
  }
}

TEST(VotingInput, TheAnsweredValueIsSelectedShownAndNamed) {
  Voting voting = votingOf("consensus-3", 3);
  // Option id "1" is options[1], "Sommerfest"; 2 is a point value within the consensus-3 scale.
  voting.setVoteValued("1", 2);
  OptionInput input = optionInput(voting, voting.options[1], "", ScreenShape{});
  EXPECT_EQ(input.trailing.value, 2);
  EXPECT_EQ(input.trailing.label, "2");
  std::vector<bool> selected;
  for (const auto& b : input.buttons) selected.push_back(b.selected);
  // consensus-3 buttons are {0, 1, 2, -100}, so value 2 is index 2 and the abstention button is
  // last.
  EXPECT_EQ(selected, (std::vector<bool>{false, false, true, false}));
  EXPECT_EQ(input.buttons[2].accessibleName, "Sommerfest: 2 Widerstandspunkte");
  EXPECT_EQ(input.buttons[3].label, "/");
  EXPECT_EQ(input.buttons[3].accessibleName, "Sommerfest: Enthaltung");

  // -100 is the abstention value, and the trailing label shows it as "/" like the abstention
  // button.
  voting.setVoteValued("1", -100);
  EXPECT_EQ(optionInput(voting, voting.options[1], "", ScreenShape{}).trailing.label, "/");

  Voting yesNo = votingOf("yes-no-rating", 3);
  // In yes-no-rating the buttons are {1, 0, -100}, so the answer 0 selects index 1, labelled
  // "NEIN".
  yesNo.setVoteValued("1", 0);
  input = optionInput(yesNo, yesNo.options[1], "", ScreenShape{});
  EXPECT_EQ(input.buttons[1].label, "NEIN");
  EXPECT_TRUE(input.buttons[1].selected);
  EXPECT_EQ(input.buttons[0].accessibleName, "Sommerfest: Ja");
  EXPECT_EQ(input.buttons[2].label, "ENTHALTUNG");
  // The current answer in words, for whoever does not see the colour.
  EXPECT_EQ(input.trailing.accessibleName, "Sommerfest: Deine Zustimmung NEIN");
  yesNo.setVoteValued("1", -100);
  EXPECT_EQ(optionInput(yesNo, yesNo.options[1], "", ScreenShape{}).trailing.accessibleName,
            "Sommerfest: Deine Zustimmung Enthaltung");

  Voting multiple = votingOf("multiple-choice-2", 3);
  // ASSERT, so a refused selection stops the test before the checked state is read.
  ASSERT_TRUE(multiple.setVoteMulti("1", true));
  EXPECT_TRUE(optionInput(multiple, multiple.options[1], "", ScreenShape{}).trailing.checked);
  // Only the option that was chosen is checked; options[0] was never touched.
  EXPECT_FALSE(optionInput(multiple, multiple.options[0], "", ScreenShape{}).trailing.checked);
}

TEST(VotingInput, ConsensusTenEmbedsItsButtonsOnlyWhereThereIsRoom) {
  const Voting voting = votingOf("consensus-10", 3);
  const struct {
    ScreenShape shape;
    bool embedded;
  } cases[] = {{{true, false}, true}, {{false, true}, true}, {{false, false}, false}};
  for (const auto& c : cases) {
    const OptionInput input = optionInput(voting, voting.options[0], "", c.shape);
    EXPECT_EQ(!input.buttons.empty(), c.embedded);
    // The row height follows the buttons: 60 when they are embedded, 0 when they are not.
    EXPECT_EQ(input.embeddedRowHeight, c.embedded ? 60 : 0);
  }
}

TEST(VotingInput, ThePopUpIsAKeypadOnTheDesktop) {
  const Voting ten = votingOf("consensus-10", 3);
  // options[1] is passed so the title can be checked against "Sommerfest".
  auto layout = votePopupLayout(ten, ten.options[1], ScreenShape{});
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->title, "Sommerfest");
  EXPECT_EQ(layout->heading, "Widerstandspunkte");
  EXPECT_EQ(layout->abstention.value, -100);
  EXPECT_EQ(layout->abstention.label, "ENTHALTUNG");
  // Inside the dialog named after the option, the buttons say the value.
  EXPECT_EQ(layout->abstention.accessibleName, "Enthaltung");
  // The second keypad row is {1, 2, 3}, so [1][2] holds value 3.
  EXPECT_EQ(layout->rows[1][2].accessibleName, "3 Widerstandspunkte");
  std::vector<std::vector<int64_t>> rows;
  for (const auto& row : layout->rows) rows.push_back(valuesOf(row));
  // A keypad: 0 alone on top, 1 to 9 in rows of three, 10 alone at the bottom.
  EXPECT_EQ(rows, (std::vector<std::vector<int64_t>>{{0}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10}}));
  EXPECT_TRUE(layout->stretch);

  // A mobile window wider than high: one row, not stretched.
  layout = votePopupLayout(ten, ten.options[1], ScreenShape{false, true});
  ASSERT_EQ(layout->rows.size(), 1u);
  EXPECT_EQ(layout->rows[0].size(), 11u);
  EXPECT_FALSE(layout->stretch);

  const Voting five = votingOf("consensus-5", 3);
  layout = votePopupLayout(five, five.options[0], ScreenShape{});
  ASSERT_TRUE(layout);
  EXPECT_FALSE(layout->heading);
  ASSERT_EQ(layout->rows.size(), 1u);
  EXPECT_EQ(valuesOf(layout->rows[0]), (std::vector<int64_t>{0, 1, 2, 3, 4}));
  // The pop-up colours for consensus-5 differ from the embedded row's {0, 2, 4, 7, 10}, so the two
  // are computed apart.
  EXPECT_EQ(coloursOf(layout->rows[0]), (std::vector<int>{0, 3, 5, 8, 10}));

  // Types whose trailing control does not open a pop-up get no layout.
  for (const char* type : {"consensus-3", "yes-no-rating", "single-choice"}) {
    const Voting other = votingOf(type, 3);
    EXPECT_FALSE(votePopupLayout(other, other.options[0], ScreenShape{})) << type;
  }
}

// The pop-up's state lives in the controller: it opens only for the types
// that have one, a value closes it and lands on the ballot, the background
// closes it without one.
TEST(VotingInput, ThePopUpOpensForLongScalesAndClosesWithOrWithoutAValue) {
  // For these types asking for the pop-up must leave it closed.
  for (const char* type : {"consensus-3", "yes-no-rating", "single-choice"}) {
    auto screen = VotingController::create(nullptr, false, nullptr,
                                           std::make_shared<Voting>(votingOf(type, 3)), {});
    screen->goToVotePopupPage("1");
    EXPECT_FALSE(screen->popupOptionId) << type;
  }
  auto screen = VotingController::create(nullptr, false, nullptr,
                                         std::make_shared<Voting>(votingOf("consensus-10", 3)), {});
  // Only ids "0" to "2" exist, so "7" must not open anything.
  screen->goToVotePopupPage("7");
  EXPECT_FALSE(screen->popupOptionId) << "no such option";
  screen->goToVotePopupPage("1");
  ASSERT_NE(screen->popupOption(), nullptr);
  EXPECT_EQ(screen->popupOption()->name, "Sommerfest");
  // Closing from the background records no vote and leaves votesChanged unset.
  screen->closeVotePopup();
  EXPECT_FALSE(screen->popupOptionId);
  EXPECT_TRUE(screen->votes().empty());
  EXPECT_FALSE(screen->votesChanged);

  screen->goToVotePopupPage("1");
  // A value both closes the pop-up and stores the vote, which marks the ballot as changed.
  screen->onPopupValue("1", 8);
  EXPECT_FALSE(screen->popupOptionId);
  EXPECT_EQ(screen->getVoteValue("1"), 8);
  EXPECT_TRUE(screen->votesChanged);
}

}  // namespace
}  // namespace vorlix

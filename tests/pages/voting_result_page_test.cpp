// The results page in a real window: a voting with thousands of options has
// widgets only for the cards near the view, scrolling to the end shows the
// last option's figures, and a small result shows every card. Figures are
// read as text with their counts.

#include "ui/voting_result/gtk/voting_result_page.h"

#include <atkmm/object.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page_test.h"
#include "ui/voting_result/gtk/option_result_item.h"
#include "ui/voting_result/voting_result_controller.h"
#include "widgets/voting_icon_widget.h"

namespace vorlix::test {
namespace {

// Widgets of cards (shown and kept for reuse) a long result may have at a
// time in a 700 pixel window.
constexpr size_t kCardBound = 24;

Voting countedVoting(const std::string& type, int options, bool links = false) {
  Voting voting;
  voting.id = "9b2e5a1c-4d7f-4e2a-8c3b-6f1d0e9a7b45";
  voting.type = type;
  voting.status = "finished";
  voting.title = "Haushalt 2027 – Vorhaben";
  voting.votingResult.participants = 400;
  const std::vector<int64_t> values =
      type == "yes-no-rating" ? std::vector<int64_t>{1, 0, -100}
                              : std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -100};
  for (int i = 0; i < options; ++i) {
    VotingOption option;
    option.id = "c0ffee00-0000-4000-8000-" + std::to_string(100000000000 + i);
    option.name = "Vorhaben Nr. " + std::to_string(i + 1) + " – Größe ändern";
    // Every seventh description runs over several lines: the cards differ
    // in height.
    option.clientData.shortDescription =
        i % 7 == 0 ? "Ein längerer Text über das Vorhaben. Er geht über mehrere Zeilen, damit "
                     "die Karte höher wird als die anderen und die Liste ihre Höhe erst beim "
                     "Zeigen erfährt. Ein längerer Text über das Vorhaben, noch einmal."
                   : "Kurz beschrieben.";
    if (links) option.clientData.linkUrl = "https://example.org/vorhaben/" + std::to_string(i + 1);
    voting.options.push_back(option);
    auto& counts = voting.votingResult.options[option.id];
    for (int64_t value : values) counts.push_back({value, (i * 3 + (value + 100) * 7) % 13});
  }
  return voting;
}

// A few frames drawn and nothing left to do.
void settleFrames(int frames = 5) {
  for (int frame = 0; frame < frames; ++frame) {
    settle();
    g_usleep(20000);
  }
}

class ResultPage : public PageTest {
 protected:
  VotingResultPage& show(const std::string& type, int options, bool links = false) {
    controller =
        VotingResultController::create(nullptr, nullptr, countedVoting(type, options, links), {});
    window().showRoot(controller);
    settleFrames();
    auto stacked = pages();
    EXPECT_EQ(stacked.size(), 1u);
    auto* page = dynamic_cast<VotingResultPage*>(stacked.at(0));
    EXPECT_NE(page, nullptr);
    // The screen reopens where the last one was left; these start at the top.
    page->scroll().get_vadjustment()->set_value(0);
    settleFrames();
    return *page;
  }

  // Scrolls to the end until it stays there: the end moves while cards
  // come into view and are measured.
  static void scrollToEnd(VotingResultPage& page) {
    auto adjustment = page.scroll().get_vadjustment();
    for (int round = 0; round < 20; ++round) {
      const double end = adjustment->get_upper() - adjustment->get_page_size();
      if (round > 0 && adjustment->get_value() >= end) return;
      adjustment->set_value(end);
      settleFrames();
    }
  }

  // The texts the figures of a card are read as, in reading order.
  static std::vector<std::string> figureTexts(Gtk::Widget& card) {
    std::vector<std::string> texts;
    for (auto* figure : findAll<VotingIconWidget>(card)) {
      // Text that screen readers read, not a disabled button or a tab stop.
      EXPECT_EQ(figure->get_accessible()->get_role(), Atk::ROLE_LABEL);
      EXPECT_TRUE(figure->is_sensitive());
      EXPECT_FALSE(figure->get_can_focus());
      texts.push_back(figure->get_accessible()->get_name());
    }
    return texts;
  }

  // The card at the top of the view and how far the view's top lies below
  // the card's top.
  static std::pair<size_t, int> cardAtTop(VotingResultPage& page) {
    const int top = static_cast<int>(page.scroll().get_vadjustment()->get_value());
    const LazyColumn& cards = page.cards();
    for (size_t i = 0; i < cards.itemCount(); ++i) {
      Gtk::Widget* card = cards.widgetOf(i);
      if (!card) continue;
      const Gtk::Allocation place = card->get_allocation();
      if (place.get_y() <= top && top < place.get_y() + place.get_height())
        return {i, top - place.get_y()};
    }
    ADD_FAILURE() << "no card at the top of the view";
    return {0, 0};
  }

  std::shared_ptr<VotingResultController> controller;
};

TEST_F(ResultPage, ThousandsOfOptionsHaveCardsOnlyNearTheViewUpToTheLast) {
  VotingResultPage& page = show("consensus-10", 3000);
  const LazyColumn& cards = page.cards();
  ASSERT_EQ(cards.itemCount(), 3000u);
  EXPECT_NE(cards.widgetOf(0), nullptr);
  EXPECT_LE(cards.builtCount() + cards.spareCount(), kCardBound);
  // The scroll bar spans every option from the start.
  EXPECT_GT(page.scroll().get_vadjustment()->get_upper(), 3000.0 * 100);

  scrollToEnd(page);
  EXPECT_LE(cards.builtCount() + cards.spareCount(), kCardBound);
  EXPECT_EQ(cards.widgetOf(0), nullptr);
  auto* last = dynamic_cast<OptionResultItem*>(cards.widgetOf(2999));
  ASSERT_NE(last, nullptr);
  ASSERT_TRUE(last->get_mapped());
  // In view: the card's bottom is on screen.
  auto adjustment = page.scroll().get_vadjustment();
  int x = 0;
  int y = 0;
  ASSERT_TRUE(
      last->translate_coordinates(page.scroll().content(), 0, last->get_allocated_height(), x, y));
  EXPECT_GT(y, adjustment->get_value());
  EXPECT_LE(y, adjustment->get_value() + adjustment->get_page_size());

  // Its own figures, not those of the card it was made for.
  const OptionResult& figures = controller->optionResults().back();
  std::vector<std::string> expected = {"Widerstand-Punkte: " + figures.meanText};
  for (const ResultBar& bar : figures.bars)
    expected.push_back(bar.spokenValue + ": " + std::to_string(bar.count));
  EXPECT_EQ(figureTexts(*last), expected);
  bool named = false;
  for (auto* label : findAll<Gtk::Label>(*last))
    named = named || label->get_text() == "Vorhaben Nr. 3000 – Größe ändern";
  EXPECT_TRUE(named);
}

TEST_F(ResultPage, CardsMeasuredAboveTheViewDoNotMoveWhatIsRead) {
  VotingResultPage& page = show("consensus-10", 3000);
  auto adjustment = page.scroll().get_vadjustment();
  adjustment->set_value(adjustment->get_upper() / 2);
  settleFrames();
  // Half a page up brings cards never shown before into reach above the
  // view; their heights differ from the estimate.
  for (int step = 0; step < 4; ++step) {
    adjustment->set_value(adjustment->get_value() - adjustment->get_page_size() / 2);
    const auto seen = cardAtTop(page);
    settleFrames();
    EXPECT_EQ(cardAtTop(page), seen) << "step " << step;
  }
}

TEST_F(ResultPage, TabWalksThroughTheLinksOfTheCardsAndBringsTheNextOnesIntoView) {
  VotingResultPage& page = show("single-choice", 3000, true);
  const LazyColumn& cards = page.cards();
  auto adjustment = page.scroll().get_vadjustment();
  auto* toplevel = dynamic_cast<Gtk::Window*>(page.get_toplevel());
  ASSERT_NE(toplevel, nullptr);
  // The index of the card holding the focus, or none.
  auto focusedCard = [&]() -> std::optional<size_t> {
    Gtk::Widget* focus = toplevel->get_focus();
    for (size_t i = 0; focus && i < cards.itemCount(); ++i) {
      Gtk::Widget* card = cards.widgetOf(i);
      if (card && (focus == card || focus->is_ancestor(*card))) return i;
    }
    return std::nullopt;
  };
  // Tab from the title bar until the first card's link has the focus.
  for (int step = 0; step < 10 && !focusedCard(); ++step) {
    toplevel->child_focus(Gtk::DIR_TAB_FORWARD);
    settleFrames(2);
  }
  ASSERT_EQ(focusedCard(), std::optional<size_t>(0));
  for (size_t expected = 1; expected <= 25; ++expected) {
    toplevel->child_focus(Gtk::DIR_TAB_FORWARD);
    settleFrames(2);
    ASSERT_EQ(focusedCard(), std::optional<size_t>(expected));
    // The card with the focus is in view.
    Gtk::Widget* card = cards.widgetOf(expected);
    const Gtk::Allocation place = card->get_allocation();
    EXPECT_GE(place.get_y() + place.get_height(), adjustment->get_value());
    EXPECT_LE(place.get_y(), adjustment->get_value() + adjustment->get_page_size());
  }
  EXPECT_LE(cards.builtCount() + cards.spareCount(), kCardBound);
  // Scrolled away by the wheel, the card with the focus keeps its widget.
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
  settleFrames();
  EXPECT_EQ(focusedCard(), std::optional<size_t>(25));
}

TEST_F(ResultPage, AReusedCardShowsTheOtherOptionAndFreesWhatItShowedBefore) {
  controller =
      VotingResultController::create(nullptr, nullptr, countedVoting("consensus-10", 2), {});
  const auto& results = controller->optionResults();
  OptionResultItem card(results[0], {});
  auto labelled = [&card](const std::string& text) {
    for (auto* label : findAll<Gtk::Label>(card))
      if (label->get_text() == text) return label;
    return static_cast<Gtk::Label*>(nullptr);
  };
  Gtk::Label* oldName = labelled("Vorhaben Nr. 1 – Größe ändern");
  ASSERT_NE(oldName, nullptr);
  bool freed = false;
  oldName->add_destroy_notify_callback(&freed, [](void* flag) -> void* {
    *static_cast<bool*>(flag) = true;
    return nullptr;
  });

  ASSERT_TRUE(card.setResult(results[1]));
  EXPECT_TRUE(freed) << "the old name's label stays in memory";
  EXPECT_NE(labelled("Vorhaben Nr. 2 – Größe ändern"), nullptr);
  EXPECT_NE(labelled(results[1].abstentionsLine), nullptr);
  std::vector<std::string> expected = {"Widerstand-Punkte: " + results[1].meanText};
  for (const ResultBar& bar : results[1].bars)
    expected.push_back(bar.spokenValue + ": " + std::to_string(bar.count));
  EXPECT_EQ(figureTexts(card), expected);

  // A card of another voting type does not fit: it is left as it was.
  auto yesNo =
      VotingResultController::create(nullptr, nullptr, countedVoting("yes-no-rating", 1), {});
  EXPECT_FALSE(card.setResult(yesNo->optionResults()[0]));
  EXPECT_EQ(figureTexts(card), expected);
}

TEST_F(ResultPage, ASmallResultShowsEveryCardInOrder) {
  VotingResultPage& page = show("yes-no-rating", 3);
  const LazyColumn& cards = page.cards();
  ASSERT_EQ(cards.builtCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    auto* card = cards.widgetOf(i);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->get_mapped());
    if (i > 0) {
      EXPECT_GT(card->get_allocation().get_y(), cards.widgetOf(i - 1)->get_allocation().get_y());
    }
    const OptionResult& figures = controller->optionResults()[i];
    std::vector<std::string> expected = {std::string("Zustimmung: ") +
                                         (figures.approvalValue == 1 ? "Ja" : "NEIN")};
    for (const ResultBar& bar : figures.bars)
      expected.push_back(bar.spokenValue + ": " + std::to_string(bar.count));
    EXPECT_EQ(figureTexts(*card), expected);
  }
  // The first option by hand: 707 ≡ 5 yes, 700 ≡ 11 no, no abstention.
  EXPECT_EQ(figureTexts(*cards.widgetOf(0)),
            (std::vector<std::string>{"Zustimmung: NEIN", "Ja: 5", "NEIN: 11", "ENTHALTUNG: 0"}));
}

}  // namespace
}  // namespace vorlix::test

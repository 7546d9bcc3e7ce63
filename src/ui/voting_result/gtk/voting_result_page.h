#pragma once
// The results screen: the voting's information card, the summary of the
// ballots and one result card per option; or, for a result that cannot be
// read, the reason in place of any figure.

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <memory>

#include "ui/gtk/page.h"
#include "ui/voting_result/voting_result_controller.h"
#include "widgets/card_widget.h"
#include "widgets/lazy_column.h"
#include "widgets/page_frame.h"

namespace vorlix {

class VotingResultPage : public Page {
 public:
  // Result cards built before the first frame (more than a screenful);
  // afterwards the cards in view and half a screen around have widgets.
  static constexpr size_t kFirstCards = 10;

  explicit VotingResultPage(std::shared_ptr<VotingResultController> controller);
  // The result does not change while the screen is shown: the page is
  // filled once, when it is made; cards follow the scrolling on their own.
  void redraw() override {}
  // One item per option.
  [[nodiscard]] const LazyColumn& cards() const { return _cards; }
  [[nodiscard]] ScrollBody& scroll() { return _frame.scroll(); }

 private:
  void openLink(const std::string& url);

  PageFrame _frame;
  CardWidget _summary;
  Gtk::Box _summaryLines;
  Gtk::Label _participants;
  Gtk::Label _invalid;
  Gtk::Label _unreadable;
  LazyColumn _cards;
};

}  // namespace vorlix

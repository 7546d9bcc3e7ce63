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
#include "widgets/page_frame.h"

namespace vorlix {

class VotingResultPage : public Page {
 public:
  // Result cards built before the first frame; the others follow in batches
  // of this size while the main loop is idle, so that a voting with
  // thousands of options opens at once and the window keeps answering.
  static constexpr size_t kFirstCards = 10;
  static constexpr size_t kCardsPerBatch = 10;

  explicit VotingResultPage(std::shared_ptr<VotingResultController> controller);
  ~VotingResultPage() override;
  // The result does not change while the screen is shown: everything is
  // drawn once, when the page is made.
  void redraw() override {}
  // Every result card is built.
  [[nodiscard]] bool allCardsBuilt() const;

 private:
  // Builds up to `count` more cards; false once all are built.
  bool buildMoreCards(size_t count);
  void openLink(const std::string& url);

  PageFrame _frame;
  CardWidget _summary;
  Gtk::Box _summaryLines;
  Gtk::Label _participants;
  Gtk::Label _invalid;
  Gtk::Label _unreadable;
  size_t _built = 0;
  sigc::connection _building;
};

}  // namespace vorlix

#pragma once
// The results screen: the voting's information card, the summary of the
// ballots and one result card per option.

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
  explicit VotingResultPage(std::shared_ptr<VotingResultController> controller);
  // The result does not change while the screen is shown: everything is
  // drawn once, when the page is made.
  void redraw() override {}

 private:
  void openLink(const std::string& url);

  PageFrame _frame;
  CardWidget _summary;
  Gtk::Box _summaryLines;
  Gtk::Label _participants;
  Gtk::Label _invalid;
};

}  // namespace vorlix

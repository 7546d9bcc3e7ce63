#pragma once
// The voting list of one event: the event's information card, the active
// votings and the ended ones, or the empty card; a list that could not be
// loaded says why, with "Erneut versuchen".

#include <gtkmm/box.h>

#include <memory>

#include "ui/gtk/page.h"
#include "ui/voting/voting_list_controller.h"
#include "widgets/buttons.h"
#include "widgets/empty_state.h"
#include "widgets/page_frame.h"

namespace vorlix {

class VotingListPage : public Page {
 public:
  explicit VotingListPage(std::shared_ptr<VotingListController> controller);
  void redraw() override;

 private:
  void addRow(VotingListController& screen, const std::shared_ptr<Voting>& voting);

  PageFrame _frame;
  ButtonIcon _refresh;
  EmptyState _loadFailure;
  Gtk::Box _list;
};

}  // namespace vorlix

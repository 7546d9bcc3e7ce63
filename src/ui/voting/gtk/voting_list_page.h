#pragma once
// The voting list of one event.

#include <memory>

#include "ui/gtk/page.h"
#include "ui/voting/voting_list_controller.h"
#include "widgets/my_app_bar.h"
#include "widgets/scroll_body.h"

namespace vorlix {

class VotingListPage : public Page {
 public:
  explicit VotingListPage(std::shared_ptr<VotingListController> controller);
  void redraw() override;

 private:
  MyAppBar _appBar;
  ScrollBody _body;
};

}  // namespace vorlix

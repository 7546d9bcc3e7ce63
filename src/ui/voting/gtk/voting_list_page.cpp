#include "ui/voting/gtk/voting_list_page.h"

#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered = registerScreen<VotingListPage, VotingListController>();

}  // namespace

VotingListPage::VotingListPage(std::shared_ptr<VotingListController> controller)
    : Page(controller),
      _appBar(controller->titlePrefix() + controller->event.name, false, [this] { goBack(); }),
      _body("voting_list") {
  pack_start(_appBar, Gtk::PACK_SHRINK);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

void VotingListPage::redraw() {}

}  // namespace vorlix

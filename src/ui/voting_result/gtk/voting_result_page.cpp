#include "ui/voting_result/gtk/voting_result_page.h"

#include "ui/gtk/page_registry.h"
#include "ui/voting_result/gtk/option_result_item.h"
#include "widgets/info_widget.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered = registerScreen<VotingResultPage, VotingResultController>();

}  // namespace

VotingResultPage::VotingResultPage(std::shared_ptr<VotingResultController> controller)
    : Page(controller),
      _appBar(controller->title(), false, [this] { goBack(); }),
      _body("voting_result", 4),
      _summary(VotingResultController::kSummaryTitle),
      _summaryLines(Gtk::ORIENTATION_VERTICAL, 4),
      _participants(controller->participantsLine()),
      _invalid(controller->invalidLine()) {
  pack_start(_appBar, Gtk::PACK_SHRINK);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Box& content = _body.content();
  content.set_margin_top(16);
  content.set_margin_bottom(24);

  const Voting& voting = controller->voting;
  content.pack_start(
      *infoWidget(voting.clientData.description, voting.clientData.shortDescription, voting.title),
      Gtk::PACK_SHRINK);

  _participants.set_xalign(0);
  _invalid.set_xalign(0);
  _summaryLines.pack_start(_participants, Gtk::PACK_SHRINK);
  _summaryLines.pack_start(_invalid, Gtk::PACK_SHRINK);
  _summary.setChild(_summaryLines);
  content.pack_start(_summary, Gtk::PACK_SHRINK);

  for (const OptionResult& result : controller->optionResults()) {
    content.pack_start(*Gtk::make_managed<OptionResultItem>(
                           result, [this](const std::string& url) { openLink(url); }),
                       Gtk::PACK_SHRINK);
  }
  show_all_children();
}

void VotingResultPage::openLink(const std::string& url) {
  if (auto* screen = controllerAs<VotingResultController>()) screen->openLink(url);
}

}  // namespace vorlix

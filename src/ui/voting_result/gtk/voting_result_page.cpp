#include "ui/voting_result/gtk/voting_result_page.h"

#include "ui/gtk/page_registry.h"
#include "ui/markdown/gtk/markdown_view_page.h"
#include "ui/voting_result/gtk/option_result_item.h"
#include "widgets/info_widget.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered = registerScreen<VotingResultPage, VotingResultController>();

}  // namespace

VotingResultPage::VotingResultPage(std::shared_ptr<VotingResultController> controller)
    : Page(controller),
      _frame(*this, {.title = controller->title(),
                     .onBack = [this] { goBack(); },
                     .scrollKey = "voting_result",
                     .busyCover = false,
                     .error = PageFrameOptions::ErrorPlace::none}),
      _summary(VotingResultController::kSummaryTitle),
      _summaryLines(Gtk::ORIENTATION_VERTICAL, 4),
      _participants(controller->participantsLine()),
      _invalid(controller->invalidLine()) {
  Gtk::Box& content = _frame.content();

  const Voting& voting = controller->voting;
  content.pack_start(*infoWidget(voting.clientData.description, voting.clientData.shortDescription,
                                 voting.title, detailsOpener(*this)),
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

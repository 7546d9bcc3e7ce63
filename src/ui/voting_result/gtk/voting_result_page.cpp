#include "ui/voting_result/gtk/voting_result_page.h"

#include <glibmm/main.h>

#include "ui/gtk/page_registry.h"
#include "ui/markdown/gtk/markdown_view_page.h"
#include "ui/voting_result/gtk/option_result_item.h"
#include "widgets/info_widget.h"
#include "widgets/wrapped_label.h"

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

  if (const auto& error = controller->resultError()) {
    // No figure at all: one that is wrong would look as right as the others.
    wrapText(_unreadable);
    _unreadable.set_text(*error);
    _unreadable.get_style_context()->add_class("error-text");
    _unreadable.set_selectable(true);
    _summary.setChild(_unreadable);
    content.pack_start(_summary, Gtk::PACK_SHRINK);
    show_all_children();
    return;
  }

  _participants.set_xalign(0);
  _invalid.set_xalign(0);
  _summaryLines.pack_start(_participants, Gtk::PACK_SHRINK);
  _summaryLines.pack_start(_invalid, Gtk::PACK_SHRINK);
  _summary.setChild(_summaryLines);
  content.pack_start(_summary, Gtk::PACK_SHRINK);
  show_all_children();

  if (!buildMoreCards(kFirstCards)) return;
  // The rest after the first frame with these cards was drawn.
  buildAfterNextFrame(_building, [this] { return buildMoreCards(kCardsPerBatch); });
}

VotingResultPage::~VotingResultPage() { _building.disconnect(); }

bool VotingResultPage::allCardsBuilt() const {
  auto* screen = controllerAs<VotingResultController>();
  return !screen || _built >= screen->optionResults().size();
}

bool VotingResultPage::buildMoreCards(size_t count) {
  auto* screen = controllerAs<VotingResultController>();
  if (!screen) return false;
  const auto& results = screen->optionResults();
  Gtk::Box& content = _frame.content();
  for (size_t n = 0; n < count && _built < results.size(); ++n, ++_built) {
    auto* card = Gtk::make_managed<OptionResultItem>(
        results[_built], [this](const std::string& url) { openLink(url); });
    content.pack_start(*card, Gtk::PACK_SHRINK);
    card->show();
  }
  return _built < results.size();
}

void VotingResultPage::openLink(const std::string& url) {
  if (auto* screen = controllerAs<VotingResultController>()) screen->openLink(url);
}

}  // namespace vorlix

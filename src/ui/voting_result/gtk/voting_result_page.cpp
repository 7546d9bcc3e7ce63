/*
 * Builds the results screen once from a VotingResultController: the information card, then either
 * the error text in the summary card or the participant and invalid lines followed by a lazily
 * filled column of OptionResultItem cards. LazyColumn gets the number of option results, a factory
 * that builds a card for an index, a rebinder that tries to reuse a card through setResult, and a
 * first batch size. Both callbacks look up the controller again on each call, because it can be
 * gone by the time they run.
 */
#include "ui/voting_result/gtk/voting_result_page.h"

#include "ui/gtk/page_registry.h"
#include "ui/markdown/gtk/markdown_view_page.h"
#include "ui/voting_result/gtk/option_result_item.h"
#include "widgets/info_widget.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

// Registers this page for its controller type during static initialisation. The variable is never
// read.
[[maybe_unused]] const bool registered = registerScreen<VotingResultPage, VotingResultController>();

}  // namespace

// _cards takes its scroll adjustment and spacing from _frame. This works only because _frame is
// declared before _cards and is therefore built first.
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
      _invalid(controller->invalidLine()),
      _cards(_frame.scroll().get_vadjustment(), _frame.content().get_spacing()) {
  Gtk::Box& content = _frame.content();

  const Voting& voting = controller->voting;
  content.pack_start(*infoWidget(voting.clientData.description, voting.clientData.shortDescription,
                                 voting.title, detailsOpener(*this)),
                     Gtk::PACK_SHRINK);

  // An unreadable result ends construction here, so _cards is never filled or packed.
  if (const auto& error = controller->resultError()) {
    // No figure at all: one that is wrong would look as right as the others.
    wrapText(_unreadable);
    _unreadable.set_text(*error);
    _unreadable.get_style_context()->add_class("error-text");
    // Selectable so the error text can be copied.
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

  // Widgets only for the cards in view: a voting with thousands of options
  // opens at once, and memory follows what is shown.
  _cards.setItems(
      controller->optionResults().size(),
      [this](size_t index) -> std::unique_ptr<Gtk::Widget> {
        auto* screen = controllerAs<VotingResultController>();
        // Taken down with its screen: an empty place until the page goes.
        if (!screen) return std::make_unique<Gtk::Box>();
        return std::make_unique<OptionResultItem>(
            screen->optionResults().at(index), [this](const std::string& url) { openLink(url); });
      },
      [this](Gtk::Widget& widget, size_t index) {
        auto* screen = controllerAs<VotingResultController>();
        auto* card = dynamic_cast<OptionResultItem*>(&widget);
        // Returns false when the controller is gone, when the widget is not an OptionResultItem
        // (such as the empty Box), or when the card refuses the result.
        return screen && card && card->setResult(screen->optionResults().at(index));
      },
      kFirstCards);
  content.pack_start(_cards, Gtk::PACK_SHRINK);
  _cards.show();
}

void VotingResultPage::openLink(const std::string& url) {
  // Does nothing once the controller is gone.
  if (auto* screen = controllerAs<VotingResultController>()) screen->openLink(url);
}

}  // namespace vorlix

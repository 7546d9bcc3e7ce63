/*
 * Shows the ballot, building its option cards in stages: the first kFirstCards at once, the rest
 * in batches after the next frame, into _later, which joins the list when complete. _builtIds
 * records the option ids the current build is for; redraw() rebuilds everything when the
 * controller's ids differ, and otherwise updates only the cards already built. The vote pop-up
 * lies over the page, and when it closes the focus returns to that option's trailing control.
 * Every controller call goes through controllerAs, which can return null, and then nothing
 * happens.
 */
#include "ui/voting/gtk/voting_page.h"

#include <atkmm/object.h>
#include <glibmm/main.h>

#include "ui/gtk/page_registry.h"
#include "ui/markdown/gtk/markdown_view_page.h"
#include "ui/voting/gtk/ballot_style.h"
#include "widgets/centered_width.h"
#include "widgets/discard_children.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered = registerScreen<VotingPage, VotingController>();

using C = VotingController;

}  // namespace

VotingPage::VotingPage(std::shared_ptr<VotingController> controller)
    : Page(controller),
      _frame(*this, {.title = controller->title(),
                     .onBack = [this] { goBack(); },
                     .spacing = 10,
                     .marginBottom = 16,
                     .error = PageFrameOptions::ErrorPlace::footer,
                     .footer = true}),
      _info(controller->voting->clientData.description,
            controller->voting->clientData.shortDescription, controller->voting->title,
            detailsOpener(*this)),
      _options(Gtk::ORIENTATION_VERTICAL, 10),
      _later(Gtk::ORIENTATION_VERTICAL, 10),
      _send("", ButtonMain::Style::voting),
      _popup(
          [this](int64_t value) {
            auto* screen = controllerAs<C>();
            // A copy of the id: taking the value closes the pop-up, which
            // resets the controller's own.
            if (screen && screen->popupOptionId)
              screen->onPopupValue(std::string(*screen->popupOptionId), value);
          },
          [this] {
            if (auto* screen = controllerAs<C>()) screen->closeVotePopup();
          }),
      _noChoice(_radioGroup) {
  installBallotStyle();
  // The pop-up lies over the body and its loading cover.
  _frame.addOverlay(_popup);

  Gtk::Box& content = _frame.content();
  content.pack_start(_info, Gtk::PACK_SHRINK);
  content.pack_start(_options, Gtk::PACK_SHRINK);
  _frame.footer().pack_start(_send, Gtk::PACK_SHRINK);
  // Size changes feed the portrait/landscape check in onSizeChanged.
  signal_size_allocate().connect(sigc::mem_fun(*this, &VotingPage::onSizeChanged));
  show_all();
  // buildOptions runs before redraw, so redraw finds matching ids and only updates the cards.
  _send.set_visible(controller->canSend());
  buildOptions(*controller);
  redraw();
}

OptionItemActions VotingPage::actionsFor(const std::string& optionId) {
  OptionItemActions actions;
  // Each callback copies the option id, so it stays valid after the option list changes.
  actions.onValue = [this, optionId](int64_t value) {
    if (auto* screen = controllerAs<C>()) screen->setVotingValued(optionId, value);
  };
  actions.onPopup = [this, optionId] {
    if (auto* screen = controllerAs<C>()) screen->goToVotePopupPage(optionId);
  };
  actions.onChoose = [this, optionId] {
    if (auto* screen = controllerAs<C>()) screen->setVotingSingleChoice(optionId);
  };
  actions.onTick = [this, optionId](bool ticked) {
    if (auto* screen = controllerAs<C>())
      screen->run(screen->onMultipleChoiceToggled(optionId, ticked));
  };
  actions.onLink = [this](const std::string& url) {
    if (auto* screen = controllerAs<C>()) screen->openLink(url);
  };
  return actions;
}

// A batch still waiting must not run after the page is gone.
VotingPage::~VotingPage() { _building.disconnect(); }

void VotingPage::buildOptions(VotingController& screen) {
  // A build still in progress for an earlier option list is stopped first.
  _building.disconnect();
  discardChildren(_later);
  // The column of later cards is the page's own; only the cards are thrown away.
  if (_later.get_parent() == &_options) _options.remove(_later);
  discardChildren(_options);
  _items.clear();
  _builtIds.clear();
  for (const VotingOption& option : screen.voting->options) _builtIds.push_back(option.id);
  // False here means all cards fit in the first batch (or building stopped), so no later batches
  // are scheduled; for example, a ballot with 7 options is complete here.
  if (!buildMoreCards(kFirstCards)) return;
  // The rest after the first frame with these cards was drawn.
  buildAfterNextFrame(_building, [this] { return buildMoreCards(kCardsPerBatch); });
}

bool VotingPage::buildMoreCards(size_t count) {
  auto* screen = controllerAs<C>();
  if (!screen) return false;
  const auto& options = screen->voting->options;
  const std::string type = screen->voting->type.value_or("");
  for (size_t built = 0; built < count && _items.size() < _builtIds.size(); ++built) {
    const size_t index = _items.size();
    // If the controller's options no longer match the recorded ids, building stops; the next
    // redraw sees the mismatch and starts over.
    if (index >= options.size() || options[index].id != _builtIds[index]) return false;
    const VotingOption& option = options[index];
    auto* item = Gtk::make_managed<OptionItem>(option, type, screen->optionInput(option),
                                               _radioGroup, actionsFor(option.id));
    // At the content width of the cards above it.
    auto* centred = Gtk::make_managed<CenteredWidth>();
    centred->add(*item);
    // The first cards go in at once; the others into a column that joins
    // the page when it is complete, so the page lays out once for them.
    Gtk::Box& column = index < kFirstCards ? _options : _later;
    column.pack_start(*centred, Gtk::PACK_SHRINK);
    centred->show_all();
    _items.push_back(item);
  }
  if (allCardsBuilt() && _items.size() > kFirstCards && !_later.get_parent()) {
    _options.pack_start(_later, Gtk::PACK_SHRINK);
    _later.show();
  }
  // True while cards remain to be built.
  return !allCardsBuilt();
}

void VotingPage::onSizeChanged(Gtk::Allocation& allocation) {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  // A square allocation counts as portrait; for example, 800 × 800 gives false.
  const bool landscape = allocation.get_width() > allocation.get_height();
  if (screen->screenShape.landscape != landscape) {
    screen->screenShape.landscape = landscape;
    // Only matters off the desktop; then the cards change their rows.
    if (!screen->screenShape.desktop) screen->updateMe();
  }
}

void VotingPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  _frame.appBar().setTitle(screen->title());
  showResponse(_frame, screen->response);

  std::vector<std::string> ids;
  for (const VotingOption& option : screen->voting->options) ids.push_back(option.id);
  // Added, removed or reordered options rebuild every card.
  if (ids != _builtIds) buildOptions(*screen);
  // Only the built cards; the others are built from the state of their time.
  for (size_t i = 0; i < _items.size(); ++i)
    _items[i]->update(screen->optionInput(screen->voting->options[i]));
  // No choice set: the hidden radio takes the group's active state.
  if (screen->singleChoiceId.empty()) _noChoice.set_active(true);

  if (screen->canSend()) {
    // The button's enabled state, busy state and label follow the controller on each redraw.
    _send.update(
        screen->allowSubmit(), screen->response.isBusy,
        [this] {
          if (auto* s = controllerAs<C>()) s->run(s->onSendPressed());
        },
        screen->sendButtonLabel());
    _send.get_accessible()->set_name(screen->sendButtonLabel());
  }

  const VotingOption* popupOption = screen->popupOption();
  std::optional<VotePopupLayout> layout;
  if (popupOption) layout = screen->votePopup(*popupOption);
  // A null layout hides the pop-up.
  _popup.show(layout ? &*layout : nullptr);
  // The pop-up was open at the last redraw and is now closed, so the focus goes back to that
  // option's trailing control.
  if (_popupShownFor && !screen->popupOptionId) {
    for (auto* item : _items)
      if (item->optionId() == *_popupShownFor) item->focusTrailing();
  }
  // Remembers which option's pop-up is open for the next redraw.
  _popupShownFor = screen->popupOptionId;
}

}  // namespace vorlix

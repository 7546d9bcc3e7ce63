/*
 * Shows the votings of one event, rebuilt from the VotingListController on every redraw. The list
 * holds the event's information card, a headline with the active votings (or the empty card), a
 * gap, and a headline with the ended votings. When both lists are empty, the empty card appears
 * only if the controller asks for it. The refresh button and the load-failure retry both run
 * refreshList(). Each row opens its voting through a weak pointer.
 */
#include "ui/voting/gtk/voting_list_page.h"

#include <atkmm/object.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <pangomm/attrlist.h>

#include "ui/gtk/page_registry.h"
#include "ui/markdown/gtk/markdown_view_page.h"
#include "ui/voting/gtk/ballot_style.h"
#include "widgets/card_widget.h"
#include "widgets/centered_width.h"
#include "widgets/discard_children.h"
#include "widgets/info_widget.h"
#include "widgets/voting_status_icon.h"

namespace vorlix {
namespace {

// Runs during static initialisation and ties this page to its controller type in the screen
// registry.
[[maybe_unused]] const bool registered = registerScreen<VotingListPage, VotingListController>();

using C = VotingListController;

// A card holding one bold label at 1.1 times the normal size.
Gtk::Widget* headline(const char* text) {
  auto* card = Gtk::make_managed<CardWidget>();
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  Pango::AttrList attributes;
  auto bold = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  auto scale = Pango::Attribute::create_attr_scale(1.1);
  attributes.insert(bold);
  attributes.insert(scale);
  label->set_attributes(attributes);
  card->setChild(*label, false);
  return card;
}

Gtk::Widget* emptyCard() {
  auto* card = Gtk::make_managed<CardWidget>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->pack_start(
      *Gtk::make_managed<Gtk::Image>("x-office-calendar-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR),
      Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Label>(C::kEmptyText);
  text->set_xalign(0);
  row->pack_start(*text, Gtk::PACK_SHRINK);
  card->setChild(*row, false);
  return card;
}

// The status icon of a counted voting, or the green check of an answered one.
Gtk::Widget* trailingIcon(const C& screen, const Voting& voting) {
  // A finished voting shows its status icon whether or not it was voted. Any other voting shows
  // the check only when voted; nullptr leaves the tile without a trailing widget.
  if (voting.status == "finished")
    return Gtk::make_managed<VotingStatusIconWidget>(voting.statusIcon(), voting.statusText());
  if (!screen.isVoted(voting)) return nullptr;
  auto* icon = Gtk::make_managed<Gtk::Image>("emblem-ok-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  icon->get_style_context()->add_class("vorlix-voted");
  icon->get_accessible()->set_name("abgestimmt");
  return icon;
}

}  // namespace

VotingListPage::VotingListPage(std::shared_ptr<VotingListController> controller)
    : Page(controller),
      _frame(*this, {.title = controller->title(),
                     .onBack = [this] { goBack(); },
                     .scrollKey = controller->scrollBodyKey,
                     .spacing = 8,
                     .error = PageFrameOptions::ErrorPlace::bodyTop}),
      _refresh("view-refresh-symbolic", "Aktualisieren",
               [this] {
                 if (auto* screen = controllerAs<C>()) screen->run(screen->refreshList());
               }),
      _loadFailure([this] {
        if (auto* screen = controllerAs<C>()) screen->run(screen->refreshList());
      }),
      _list(Gtk::ORIENTATION_VERTICAL, 8) {
  // Only the first page constructed actually installs the styles.
  installBallotStyle();
  _frame.appBar().addAction(_refresh);
  _frame.content().pack_start(_loadFailure, Gtk::PACK_SHRINK);
  _frame.content().pack_start(_list, Gtk::PACK_SHRINK);
  show_all();
}

void VotingListPage::addRow(VotingListController& screen, const std::shared_ptr<Voting>& voting) {
  // The tile holds only a weak pointer, so it does not keep the voting alive; a press after the
  // voting is gone does nothing.
  std::weak_ptr<Voting> weak = voting;
  auto* tile =
      CardWidget::listTileTitle(voting->title, voting->clientData.shortDescription, nullptr,
                                trailingIcon(screen, *voting), false, [this, weak] {
                                  auto* s = controllerAs<C>();
                                  if (auto record = weak.lock(); s && record)
                                    s->run(s->onGoToVoting(record));
                                });
  // The shared pointers are compared by identity: only the exact voting object held as lastVoting
  // gets the other background.
  tile->get_style_context()->add_class(screen.lastVoting == voting ? "vorlix-voting-row-last"
                                                                   : "vorlix-voting-row");
  // The widget name matches the "#open-voting" rule in the ballot style sheet, which makes the
  // tile's title bold.
  if (voting->status == "open") {
    // The title of an open voting is bold.
    tile->set_name("open-voting");
  }
  tile->get_accessible()->set_name(voting->title);
  auto* centred = Gtk::make_managed<CenteredWidth>();
  centred->add(*tile);
  _list.pack_start(*centred, Gtk::PACK_SHRINK);
}

void VotingListPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  _frame.appBar().setTitle(screen->title());
  showResponse(_frame, screen->response);
  _loadFailure.update(screen->loadFailure);

  // Every row is discarded and rebuilt on each redraw, not updated in place.
  discardChildren(_list);
  if (!screen->activeVotings.empty() || !screen->endedVotings.empty()) {
    const ClientData& data = screen->event.clientData;
    _list.pack_start(*infoWidget(data.description, data.shortDescription, screen->event.name,
                                 detailsOpener(*this)),
                     Gtk::PACK_SHRINK);
    _list.pack_start(*headline(C::kActiveHeadline), Gtk::PACK_SHRINK);
    // When only ended votings exist, the active headline still appears, followed by the empty
    // card.
    if (screen->activeVotings.empty()) _list.pack_start(*emptyCard(), Gtk::PACK_SHRINK);
    for (const auto& voting : screen->activeVotings) addRow(*screen, voting);
    if (!screen->endedVotings.empty()) {
      // The 16-pixel gap appears only when both sections have rows.
      if (!screen->activeVotings.empty()) {
        auto* gap = Gtk::make_managed<Gtk::Box>();
        gap->set_size_request(-1, 16);
        _list.pack_start(*gap, Gtk::PACK_SHRINK);
      }
      _list.pack_start(*headline(C::kEndedHeadline), Gtk::PACK_SHRINK);
      for (const auto& voting : screen->endedVotings) addRow(*screen, voting);
    }
  } else if (screen->showsEmptyCard()) {
    _list.pack_start(*emptyCard(), Gtk::PACK_SHRINK);
  }
  _list.show_all();
}

}  // namespace vorlix

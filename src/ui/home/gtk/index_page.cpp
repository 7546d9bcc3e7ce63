/*
 * Builds the home screen from an IndexController: a title bar with a menu button and its badge,
 * and a stack that shows a splash label until the controller is initialised and then a scrolling
 * list of cards. redraw is the one refresh path: it updates the title and the menu, then rebuilds
 * the cards only when their signature changed. Menu rows are built once from the controller's
 * entries and later only updated through _menuRows, matched by item. Every click and card action
 * goes to the controller as a task through run, with the controller looked up again through
 * controllerAs each time.
 */
#include "ui/home/gtk/index_page.h"

#include <atkmm/object.h>
#include <gtkmm/image.h>
#include <gtkmm/separatormenuitem.h>

#include "ui/gtk/page_registry.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/discard_children.h"

namespace vorlix {
namespace {

// The static initializer registers the page for IndexController at load time; the bool only holds
// the call's result.
[[maybe_unused]] const bool registered = registerScreen<IndexPage, IndexController>();

// Badge dots start hidden because set_no_show_all keeps show_all from revealing them; only
// updateMenu turns them on through set_visible.
Gtk::Box* makeBadge() {
  auto* badge = Gtk::make_managed<Gtk::Box>();
  badge->get_style_context()->add_class("badge");
  badge->set_halign(Gtk::ALIGN_END);
  badge->set_valign(Gtk::ALIGN_START);
  badge->set_size_request(9, 9);
  badge->set_no_show_all(true);
  return badge;
}

Gtk::Label* wrappedLabel(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  return label;
}

}  // namespace

// _loader is built from _scroll, and members are initialised in declaration order: _scroll is
// declared before _loader, so it exists when _loader receives it.
IndexPage::IndexPage(std::shared_ptr<IndexController> controller)
    : Page(controller),
      _appBar(controller->title(), true),
      _menuBadge(Gtk::ORIENTATION_HORIZONTAL),
      _splash("loading..."),
      _scroll("index", 0),
      _loader(_scroll),
      _cards(Gtk::ORIENTATION_VERTICAL, 4) {
  // Title bar: the menu button with the badge of a new version.
  _menuButton.set_image_from_icon_name("open-menu-symbolic", Gtk::ICON_SIZE_BUTTON);
  _menuButton.set_relief(Gtk::RELIEF_NONE);
  _menuButton.set_tooltip_text("Menü");
  _menuButton.get_accessible()->set_name("Menü");
  _menuButton.set_valign(Gtk::ALIGN_CENTER);
  _menuBadge.get_style_context()->add_class("badge");
  _menuBadge.set_halign(Gtk::ALIGN_END);
  _menuBadge.set_valign(Gtk::ALIGN_START);
  _menuBadge.set_size_request(9, 9);
  _menuBadge.set_no_show_all(true);
  _menuOverlay.add(_menuButton);
  _menuOverlay.add_overlay(_menuBadge);
  _menuOverlay.set_overlay_pass_through(_menuBadge, true);
  _appBar.addAction(_menuOverlay);
  // The menu is filled before it becomes the popup; its rows keep their default sensitivity and
  // hidden badges until the first redraw calls updateMenu.
  buildMenu(controller->menuItems());
  _menuButton.set_popup(_menu);
  pack_start(_appBar, Gtk::PACK_SHRINK);

  _splash.set_halign(Gtk::ALIGN_CENTER);
  _splash.set_valign(Gtk::ALIGN_CENTER);
  _cards.set_margin_top(16);
  _cards.set_margin_bottom(24);
  _scroll.content().pack_start(_cards, Gtk::PACK_SHRINK);
  _body.add(_splash, "splash");
  _body.add(_loader, "list");
  _body.set_transition_type(Gtk::STACK_TRANSITION_TYPE_NONE);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  show_all();
}

void IndexPage::buildMenu(const std::vector<IndexMenuEntry>& entries) {
  for (const auto& entry : entries) {
    const IndexMenuItem chosen = entry.item;
    // checked is optional: an entry carrying any value, even false, becomes a check item; of the
    // controller's entries only the Moderator one carries a value.
    if (entry.checked) {
      // The switch comes after a separator, as a check box.
      _menu.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
      auto* toggle = Gtk::make_managed<Gtk::CheckMenuItem>(entry.label);
      // updateMenu's set_active emits toggled as well; the _updatingMenu flag keeps that
      // programmatic change from going back to the controller as if it were a click.
      toggle->signal_toggled().connect([this, toggle] {
        if (_updatingMenu) return;
        if (auto* controller = controllerAs<IndexController>())
          controller->setModeratorTools(toggle->get_active());
      });
      _menu.append(*toggle);
      // The check item serves as both the row's widget and its check box, and it has no badge.
      _menuRows.push_back({chosen, toggle, nullptr, toggle});
      continue;
    }
    auto* widget = Gtk::make_managed<Gtk::MenuItem>();
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    auto* text = Gtk::make_managed<Gtk::Label>(entry.label);
    text->set_xalign(0);
    row->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
    auto* badge = makeBadge();
    badge->set_valign(Gtk::ALIGN_CENTER);
    row->pack_start(*badge, Gtk::PACK_SHRINK);
    widget->add(*row);
    widget->get_accessible()->set_name(entry.label);
    widget->signal_activate().connect([this, chosen] { _handleMenuClick(chosen); });
    _menu.append(*widget);
    _menuRows.push_back({chosen, widget, badge, nullptr});
  }
  _menu.show_all();
}

void IndexPage::_handleMenuClick(IndexMenuItem item) {
  if (auto* controller = controllerAs<IndexController>())
    controller->run(controller->handleMenuClick(item));
}

void IndexPage::updateMenu(IndexController& controller) {
  _updatingMenu = true;
  for (const auto& entry : controller.menuItems()) {
    for (auto& row : _menuRows) {
      if (row.item != entry.item) continue;
      row.widget->set_sensitive(entry.enabled);
      if (row.badge) row.badge->set_visible(entry.badge);
      // Only a real difference is written, so a redraw does not emit toggled for a box that
      // already shows the right state.
      if (row.check && row.check->get_active() != entry.checked.value_or(false))
        row.check->set_active(entry.checked.value_or(false));
    }
  }
  _updatingMenu = false;
  _menuBadge.set_visible(controller.newVersionAvailable);
}

// The splash stays until the controller reports initialised; a controller that is gone counts as
// not ready.
bool IndexPage::contentReady() const {
  auto* controller = controllerAs<IndexController>();
  return controller && controller->initialized;
}

void IndexPage::redraw() {
  auto* controller = controllerAs<IndexController>();
  if (!controller) return;
  _appBar.setTitle(controller->title());
  updateMenu(*controller);
  if (!controller->initialized) {
    _body.set_visible_child("splash");
    return;
  }
  rebuildCards(controller->cards());
  _loader.setBusy(controller->response.isBusy);
  _body.set_visible_child("list");
}

// Fields are joined by one control character and each card or wallet row ends with another, so
// text moving from one field to the next still changes the result.
std::string IndexPage::signature(const std::vector<IndexCard>& cards) {
  std::string text;
  for (const auto& card : cards) {
    text += card.title + '\x1f' + card.subtitle + '\x1f' + card.buttonText + '\x1e';
    for (const auto& wallet : card.wallets) {
      // Stored wallets are locked: the public key names them.
      const Account* account = wallet->account.get();
      if (!account) continue;
      text += account->title() + '\x1f' + IndexController::walletRowSubtitle(*wallet) + '\x1f' +
              account->publicKeysConcat() + (account->privateKeyXB64Enc.value_or("")) + '\x1e';
    }
  }
  return text;
}

void IndexPage::rebuildCards(const std::vector<IndexCard>& cards) {
  std::string drawn = signature(cards);
  // An unchanged signature keeps the existing card widgets, so frequent updateMe calls, such as
  // the busy flag going on and off, do not rebuild the list.
  if (drawn == _cardsSignature) return;
  _cardsSignature = std::move(drawn);
  discardChildren(_cards);
  for (const auto& card : cards) {
    Gtk::Widget* widget = nullptr;
    switch (card.kind) {
      case IndexCardKind::walletList:
        widget = makeWalletListCard(card);
        break;
      case IndexCardKind::welcome:
        widget = makeTextCard(card);
        break;
      // Every other kind (create, import, connect, connected, registration, events, moderator, new
      // codes, new version) becomes a card with one button.
      default:
        widget = makeActionCard(card);
        break;
    }
    _cards.pack_start(*widget, Gtk::PACK_SHRINK);
  }
  _cards.show_all();
}

Gtk::Widget* IndexPage::makeActionCard(const IndexCard& card) {
  auto* widget = new CardWidget();
  const IndexCardKind kind = card.kind;
  auto* button = Gtk::make_managed<ButtonSub>(card.buttonText, [this, kind] { runCard(kind); });
  auto* row = CardWidget::listTileTitle(card.title, card.subtitle, nullptr, button, false,
                                        [this, kind] { runCard(kind); });
  row->leaveFocusToTrailing();
  // The button's own words say little alone ("verbinden"): the card's title
  // comes with them.
  button->get_accessible()->set_description(card.title);
  widget->setTitleWidget(*row);
  return widget;
}

Gtk::Widget* IndexPage::makeTextCard(const IndexCard& card) {
  auto* widget = new CardWidget(card.title);
  auto* text = wrappedLabel(card.subtitle);
  widget->setChild(*text);
  return widget;
}

Gtk::Widget* IndexPage::makeWalletListCard(const IndexCard& card) {
  auto* widget = new CardWidget(card.title);
  auto* rows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  for (const auto& wallet : card.wallets) {
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name("dialog-password-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon->get_style_context()->add_class("dim-label");
    const std::string title = wallet->account ? wallet->account->title() : "";
    auto* row = CardWidget::listTileTitle(title, IndexController::walletRowSubtitle(*wallet), icon,
                                          nullptr, false, [this, wallet] { chooseWallet(wallet); });
    rows->pack_start(*row, Gtk::PACK_SHRINK);
  }
  widget->setChild(*rows);
  return widget;
}

// If the controller is gone, the click does nothing.
void IndexPage::runCard(IndexCardKind kind) {
  if (auto* controller = controllerAs<IndexController>())
    controller->run(controller->onCardAction(kind));
}

void IndexPage::chooseWallet(const std::shared_ptr<Wallet>& wallet) {
  if (auto* controller = controllerAs<IndexController>())
    controller->run(controller->onWalletChoose(wallet));
}

}  // namespace vorlix

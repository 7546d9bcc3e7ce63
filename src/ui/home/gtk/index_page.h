#pragma once
// The home screen's page: title bar with the menu, the splash until the
// controller is initialised, then the cards the controller derives.

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/overlay.h>
#include <gtkmm/stack.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/gtk/page.h"
#include "ui/home/index_controller.h"
#include "widgets/loader.h"
#include "widgets/my_app_bar.h"
#include "widgets/scroll_body.h"

namespace vorlix {

class IndexPage : public Page {
 public:
  explicit IndexPage(std::shared_ptr<IndexController> controller);

  void redraw() override;
  [[nodiscard]] bool contentReady() const override;

 private:
  struct MenuRow {
    IndexMenuItem item;
    Gtk::MenuItem* widget = nullptr;
    Gtk::Widget* badge = nullptr;         // shown while the entry has its badge
    Gtk::CheckMenuItem* check = nullptr;  // the entry's check box, if it has one
  };

  // The entries the controller offers, in its order and with its labels.
  void buildMenu(const std::vector<IndexMenuEntry>& entries);
  void updateMenu(IndexController& controller);
  void _handleMenuClick(IndexMenuItem item);
  void rebuildCards(const std::vector<IndexCard>& cards);
  Gtk::Widget* makeActionCard(const IndexCard& card);
  Gtk::Widget* makeWalletListCard(const IndexCard& card);
  Gtk::Widget* makeTextCard(const IndexCard& card);
  void runCard(IndexCardKind kind);
  void chooseWallet(const std::shared_ptr<Wallet>& wallet);
  // What the cards show, to build them again only when it changed.
  static std::string signature(const std::vector<IndexCard>& cards);

  MyAppBar _appBar;
  Gtk::Overlay _menuOverlay;
  Gtk::MenuButton _menuButton;
  Gtk::Box _menuBadge;
  Gtk::Menu _menu;
  std::vector<MenuRow> _menuRows;
  bool _updatingMenu = false;

  Gtk::Stack _body;
  Gtk::Label _splash;
  ScrollBody _scroll;
  LoaderBox _loader;
  Gtk::Box _cards;
  std::string _cardsSignature;
};

}  // namespace vorlix

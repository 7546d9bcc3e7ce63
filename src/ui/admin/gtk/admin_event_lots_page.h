#pragma once
// The participation-code overview: the event card with the codes the server
// made, and the code card with the stored and available counts and the
// code actions ("Codes importieren" offers the clipboard and a file).

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/separator.h>

#include <memory>

#include "ui/admin/admin_event_lots_controller.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"

namespace vorlix {

class AdminEventLotsPage : public Page {
 public:
  explicit AdminEventLotsPage(std::shared_ptr<AdminEventLotsController> controller);
  void redraw() override;

 private:
  template <class Action>
  void runOnScreen(Action action);

  PageFrame _frame;
  ButtonIcon _refresh;
  CardWidget _eventCard;
  Gtk::Image _eventIcon;
  ListTile* _eventTile = nullptr;
  CardWidget _codeCard;
  Gtk::Image _codeIcon;
  Gtk::Box _codeColumn{Gtk::ORIENTATION_VERTICAL, 6};
  Gtk::Label _stored;
  Gtk::Label _available;
  Gtk::Separator _divider;
  Gtk::Box _buttons{Gtk::ORIENTATION_HORIZONTAL, 8};
  ButtonSub _generate;
  ButtonSub _import;
  Gtk::Menu _importMenu;
  ButtonSub _copy;
  ButtonSub _edit;
};

}  // namespace vorlix

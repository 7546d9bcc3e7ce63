/*
 * Builds the participation-code overview screen from an AdminEventLotsController: an event card,
 * and a code card with two count lines, a separator and a row of action buttons. The buttons and
 * the import-menu entries act through runOnScreen, which asks the controller for an action and
 * hands it to the controller's run. redraw reads every shown value from the controller. The
 * constructor calls redraw once after show_all, so the copy and edit buttons, which show_all
 * skips, get their first visibility there.
 */
#include "ui/admin/gtk/admin_event_lots_page.h"

#include <atkmm/object.h>
#include <glibmm/markup.h>
#include <glibmm/main.h>
#include <gtkmm/menuitem.h>

#include "ui/admin/gtk/admin_style.h"
#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

// Evaluated during this file's static initialization; the bool only holds the result, so that the
// call is made.
[[maybe_unused]] const bool registered =
    registerScreen<AdminEventLotsPage, AdminEventLotsController>();

using C = AdminEventLotsController;

// Both parts are escaped because the result goes to set_markup: label "A" with count "12" gives "A
// <b>12</b>".
std::string countLine(const char* label, const std::string& count) {
  return Glib::Markup::escape_text(label) + " <b>" + Glib::Markup::escape_text(count) + "</b>";
}

}  // namespace

template <class Action>
void AdminEventLotsPage::runOnScreen(Action action) {
  // Does nothing when the controller is not a C; otherwise the action is evaluated first and its
  // result goes to run.
  if (auto* screen = controllerAs<C>()) screen->run(action(*screen));
}

AdminEventLotsPage::AdminEventLotsPage(std::shared_ptr<AdminEventLotsController> controller)
    : Page(controller),
      _frame(*this, {.title = C::kTitle,
                     .onBack = [this] { goBack(); },
                     .spacing = 8,
                     .error = PageFrameOptions::ErrorPlace::aboveBody}),
      _refresh("view-refresh-symbolic", C::kRefresh,
               [this] { runOnScreen([](C& s) { return s.onRefresh(); }); }),
      _generate(C::kGenerate),
      _copy(C::kCopy, [this] { runOnScreen([](C& s) { return s.onCopyLotListClipboard(); }); }),
      _edit(C::kEdit, [this] { runOnScreen([](C& s) { return s.onGoToAdminEventLotsList(); }); }) {
  installAdminStyle();
  _refresh.get_accessible()->set_name(C::kRefresh);
  _frame.appBar().addAction(_refresh);
  Gtk::Box& content = _frame.content();

  _eventIcon.set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _eventTile = CardWidget::listTileTitle(controller->eventName(), "", &_eventIcon, nullptr, true);
  _eventCard.setTitleWidget(*_eventTile);
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);

  _codeIcon.set_from_icon_name("view-list-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _codeCard.setTitleWidget(*CardWidget::listTileTitle(C::kCodesTitle, "", &_codeIcon));
  for (Gtk::Label* line : {&_stored, &_available}) {
    line->set_xalign(0);
    _codeColumn.pack_start(*line, Gtk::PACK_SHRINK);
  }
  _codeColumn.pack_start(_divider, Gtk::PACK_SHRINK);

  _import.set_label(C::kImport);
  _import.get_accessible()->set_name(C::kImport);
  // Made with make_managed, so once appended the menu owns and frees the item.
  auto* fromClipboard = Gtk::make_managed<Gtk::MenuItem>(C::kImportClipboard);
  fromClipboard->signal_activate().connect(
      [this] { runOnScreen([](C& s) { return s.onImportFromClipboard(); }); });
  auto* fromFile = Gtk::make_managed<Gtk::MenuItem>(C::kImportFile);
  fromFile->signal_activate().connect(
      [this] { runOnScreen([](C& s) { return s.onImportFromFile(); }); });
  _importMenu.append(*fromClipboard);
  _importMenu.append(*fromFile);
  _importMenu.attach_to_widget(_import);
  // The entries show only while the menu is open: shown in a closed menu
  // inside the scrolling body they would count as controls of the screen
  // that Tab never reaches.
  _import.setOnPressed([this] {
    for (Gtk::Widget* item : _importMenu.get_children()) item->show();
    _importMenu.popup_at_widget(&_import, Gdk::GRAVITY_SOUTH_WEST, Gdk::GRAVITY_NORTH_WEST,
                                nullptr);
  });
  _importMenu.signal_deactivate().connect([this] {
    // After the chosen entry's activation, which follows the deactivation.
    Glib::signal_idle().connect_once([this] {
      for (Gtk::Widget* item : _importMenu.get_children()) item->hide();
    });
  });
  // Generate, import, copy and edit sit in one horizontal row, each centred vertically.
  for (Gtk::Widget* button :
       std::initializer_list<Gtk::Widget*>{&_generate, &_import, &_copy, &_edit}) {
    button->set_valign(Gtk::ALIGN_CENTER);
    _buttons.pack_start(*button, Gtk::PACK_SHRINK);
  }
  _generate.get_accessible()->set_name(C::kGenerate);
  _copy.get_accessible()->set_name(C::kCopy);
  _edit.get_accessible()->set_name(C::kEdit);
  // Their content shows; the redraw shows or hides the buttons.
  _copy.show_all();
  _edit.show_all();
  // Without this, the show_all at the end of the constructor would show both buttons before redraw
  // decides on them.
  _copy.set_no_show_all(true);
  _edit.set_no_show_all(true);
  _codeColumn.pack_start(_buttons, Gtk::PACK_SHRINK);
  _codeCard.setChild(_codeColumn);
  content.pack_start(_codeCard, Gtk::PACK_SHRINK);
  show_all();
  redraw();
}

void AdminEventLotsPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  showResponse(_frame, screen->response);
  // The code generation runs above this screen; its busy state covers here too.
  _frame.setBusy(screen->busy());
  _eventTile->setTitle(screen->eventName());
  // The subtitle has two lines: the event date, then the created line.
  _eventTile->setSubtitle(screen->eventDate() + "\n" + screen->createdLine());
  _stored.set_markup(countLine(C::kStored, screen->storedCount()));
  _available.set_markup(countLine(C::kAvailable, screen->availableCount()));

  // The handler is replaced on every redraw, so pressing generate follows the controller's current
  // permission; while registering is not allowed, the button holds an empty handler.
  if (screen->allowRegisterLots()) {
    _generate.setOnPressed([this] { runOnScreen([](C& s) { return s.onGoToAdminEventLotsReg(); }); });
  } else {
    _generate.setOnPressed({});
  }
  // Copy and edit are shown only while there are codes.
  const bool hasCodes = screen->hasCodes();
  _copy.set_visible(hasCodes);
  _edit.set_visible(hasCodes);
}

}  // namespace vorlix

/*
 * Builds the member page of an administered event and keeps it in step with an
 * AdminParticipantsController. The constructor lays out the event card and the member card once.
 * Each redraw then copies the controller's counters, search text, visible rows and response state
 * into those widgets. Buttons and search edits report back to the controller; asynchronous actions
 * go through runOnScreen, which hands the task an action returns to the controller's run.
 * Activating a row opens a MemberDetailDialog held in _detail. While it is open, redraw sends busy
 * state and server errors to it, and redrawDetail refills or closes it.
 */
#include "ui/admin/gtk/admin_event_participants_page.h"

#include <atkmm/object.h>
#include <glibmm/main.h>
#include <gtkmm/window.h>

#include "ui/admin/gtk/admin_style.h"
#include "ui/gtk/page_registry.h"
#include "ui/server_error_text.h"

namespace vorlix {
namespace {

// Registers the page for AdminParticipantsController during static initialisation; the flag exists
// only so that the call is made.
[[maybe_unused]] const bool registered =
    registerScreen<AdminEventParticipantsPage, AdminParticipantsController>();

using C = AdminParticipantsController;

// The dialog goes once the deletion ended, whatever the answer was.
Task<void> deleteAndClose(std::shared_ptr<C> screen, Participant member,
                          std::weak_ptr<MemberDetailDialog> dialog) {
  // The id is copied before member is moved into onDelete, so the check after the await still has
  // it.
  const std::string id = member.id;
  co_await screen->onDelete(std::move(member));
  // While the deletion ran, the dialog may have been closed or replaced by one for another member.
  // It is finished only while it is still open for this same id, and finish gets true.
  if (auto open = dialog.lock(); open && open->memberId() == id) open->finish(true);
}

// Only the hint is set; every other option keeps the TextFieldOptions default.
TextFieldOptions searchOptions() {
  TextFieldOptions options;
  options.hint = C::kSearchHint;
  return options;
}

// Gives a button that shows only an icon a name for assistive technologies.
void nameButton(Gtk::Widget& button, const std::string& name) {
  button.get_accessible()->set_name(name);
}

}  // namespace

template <class Action>
void AdminEventParticipantsPage::runOnScreen(Action action) {
  // Does nothing when there is no AdminParticipantsController behind the page. Otherwise the
  // action builds the controller's task and run takes it.
  if (auto* screen = controllerAs<C>()) screen->run(action(*screen));
}

// Every button callback captures this and reaches the controller again on each click. The frame's
// error place, aboveBody, puts response errors above the two cards.
AdminEventParticipantsPage::AdminEventParticipantsPage(
    std::shared_ptr<AdminParticipantsController> controller)
    : Page(controller),
      _frame(*this, {.title = C::kTitle,
                     .onBack = [this] { goBack(); },
                     .spacing = 8,
                     .error = PageFrameOptions::ErrorPlace::aboveBody}),
      _refresh("view-refresh-symbolic", "Aktualisieren",
               [this] { runOnScreen([](C& s) { return s.onRefresh(); }); }),
      _eventCard(""),
      _eventColumn(Gtk::ORIENTATION_VERTICAL, 4),
      _codesRow(Gtk::ORIENTATION_HORIZONTAL, 8),
      _manageCodes(C::kManageCodes,
                   [this] { runOnScreen([](C& s) { return s.onManageCodes(); }); }),
      _memberCard(""),
      _memberColumn(Gtk::ORIENTATION_VERTICAL, 8),
      _searchRow(Gtk::ORIENTATION_HORIZONTAL, 6),
      _search(searchOptions()),
      _list(C::kMembersCard),
      _buttons(Gtk::ORIENTATION_HORIZONTAL, 8),
      _add(C::kAddMembers, [this] { runOnScreen([](C& s) { return s.onAddParticipants(); }); }),
      _send(C::kSendInvitations, [this] { runOnScreen([](C& s) { return s.onSendLotCodes(); }); }),
      _reCheck(C::kReCheck,
               [this] { runOnScreen([](C& s) { return s.onReCheckParticipants(); }); }) {
  // Installs the shared admin stylesheet before the "admin-bold" class is used below.
  installAdminStyle();
  nameButton(_refresh, "Aktualisieren");
  _frame.appBar().addAction(_refresh);
  auto& content = _frame.content();

  // The event: name, member counters and the free codes.
  _eventIcon.set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  // The tile is kept so that redraw can retitle it; it starts with the event name the controller
  // has at construction.
  _eventTile = CardWidget::listTileTitle(controller->eventName(), "", &_eventIcon);
  _eventCard.setTitleWidget(*_eventTile);
  // All three labels are left-aligned so they line up in the column.
  for (Gtk::Label* line : {&_membersLine, &_validLine, &_codesLabel}) line->set_xalign(0);
  _eventColumn.pack_start(_membersLine, Gtk::PACK_SHRINK);
  _eventColumn.pack_start(_validLine, Gtk::PACK_SHRINK);
  _codesLabel.set_text(C::kAvailableCodes);
  _codesCount.get_style_context()->add_class("admin-bold");
  _codesRow.pack_start(_codesLabel, Gtk::PACK_SHRINK);
  _codesRow.pack_start(_codesCount, Gtk::PACK_SHRINK);
  _manageCodes.set_margin_start(8);
  _codesRow.pack_start(_manageCodes, Gtk::PACK_SHRINK);
  _eventColumn.pack_start(_codesRow, Gtk::PACK_SHRINK);
  _eventCard.setChild(_eventColumn);
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);

  // The members: search, list, actions.
  _listIcon.set_from_icon_name("view-list-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _memberCard.setTitleWidget(*CardWidget::listTileTitle(C::kMembersCard, "", &_listIcon));
  _searchIcon.set_from_icon_name("edit-find-symbolic", Gtk::ICON_SIZE_BUTTON);
  _searchIcon.set_valign(Gtk::ALIGN_CENTER);
  _searchRow.pack_start(_searchIcon, Gtk::PACK_SHRINK);
  // The search editor gets the hint text as its accessible name, so it has one even when the hint
  // is not visible.
  _search.editor().get_accessible()->set_name(C::kSearchHint);
  // Each edit goes straight to the controller; redraw later brings the field back into line with
  // searchText.
  _search.onChanged = [this](const TextInput& value) {
    if (auto* screen = controllerAs<C>()) screen->onParticipantSearch(value.text);
  };
  _search.set_hexpand(true);
  _searchRow.pack_start(_search, Gtk::PACK_EXPAND_WIDGET);
  _memberColumn.pack_start(_searchRow, Gtk::PACK_SHRINK);
  // The list hands over only the member id, so openDetail looks the member up afresh in the store.
  _list.onActivated = [this](const std::string& id) { openDetail(id); };
  _memberColumn.pack_start(_list, Gtk::PACK_SHRINK);
  _emptyLine.set_xalign(0);
  _emptyLine.set_line_wrap(true);
  _memberColumn.pack_start(_emptyLine, Gtk::PACK_SHRINK);
  _buttons.pack_start(_add, Gtk::PACK_SHRINK);
  _buttons.pack_start(_send, Gtk::PACK_SHRINK);
  _buttons.pack_start(_reCheck, Gtk::PACK_SHRINK);
  _memberColumn.pack_start(_buttons, Gtk::PACK_SHRINK);
  _memberCard.setChild(_memberColumn);
  content.pack_start(_memberCard, Gtk::PACK_SHRINK);
  // show_all runs before the hides so everything else becomes visible. set_no_show_all keeps later
  // show_all calls on parents from revealing these three; only redraw sets their visibility.
  show_all();
  // The redraw shows what applies.
  for (Gtk::Widget* widget :
       {static_cast<Gtk::Widget*>(&_send), static_cast<Gtk::Widget*>(&_reCheck),
        static_cast<Gtk::Widget*>(&_emptyLine)}) {
    widget->set_no_show_all(true);
    widget->hide();
  }
}

AdminEventParticipantsPage::~AdminEventParticipantsPage() {
  // Hides an open dialog so it does not stay on screen after the page. The deletion task holds
  // only a weak pointer, so it cannot keep the dialog alive.
  if (_detail) _detail->hide();
}

void AdminEventParticipantsPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  // With the dialog open, the frame only mirrors the busy state, and the error from
  // takeServerErrorFor is shown in the dialog instead of the frame.
  if (_detail) {
    // The dialog is where the person looks: it takes the error.
    _frame.setBusy(screen->response.isBusy);
    if (auto error = takeServerErrorFor(*screen, screen->response))
      _detail->showError(error->message);
  } else {
    showResponse(_frame, screen->response);
  }

  // Counters and the event name are rewritten on every redraw.
  _eventTile->setTitle(screen->eventName());
  _membersLine.set_text(screen->membersLine());
  _validLine.set_text(screen->validMembersLine());
  _codesCount.set_text(std::to_string(screen->availableCodes()));
  // The accessible name joins the label and the number, for example kAvailableCodes followed by "
  // 12", so the count is read out in context.
  _codesCount.get_accessible()->set_name(std::string(C::kAvailableCodes) + " " +
                                         std::to_string(screen->availableCodes()));

  TextInput search;
  search.setText(screen->searchText);
  // The field is only rewritten when its text differs from the controller's, so redraws caused by
  // the user's own typing leave the editor alone.
  if (_search.text() != screen->searchText) _search.update(search);

  // Only id, key state and delivery state go to the list; rows come already filtered by the
  // controller's search.
  std::vector<MemberLine> lines;
  for (const MemberRow& row : screen->visibleRows())
    lines.push_back({row.id, row.hasKey, row.delivered});
  _list.show(lines);
  _list.set_visible(!lines.empty());
  // With no rows shown, an unopened participant store explains why: its last error, or kNoStore
  // when that error is empty. Otherwise searchResult chooses between "none found" and "no members
  // yet".
  if (lines.empty()) {
    if (screen->pController && !screen->pController->isOpen()) {
      _emptyLine.set_text(screen->pController->lastError().empty()
                              ? ParticipantController::kNoStore
                              : screen->pController->lastError());
    } else {
      _emptyLine.set_text(screen->searchResult ? kNoneFound : kNoMembers);
    }
  }
  _emptyLine.set_visible(lines.empty());

  // Send may be shown but disabled; re-check is only shown or hidden.
  _send.set_visible(screen->showSendInvitations());
  _send.set_sensitive(screen->allowSendInvitations());
  _reCheck.set_visible(screen->showReCheck());
  // The dialog is refreshed last, after the page has its state.
  redrawDetail(*screen);
}

// A missing store or an id the store no longer knows opens nothing. Any open dialog is closed
// first, so only one dialog exists at a time.
void AdminEventParticipantsPage::openDetail(const std::string& memberId) {
  auto* screen = controllerAs<C>();
  if (!screen || !screen->pController) return;
  auto member = screen->pController->participantById(memberId);
  if (!member) return;
  closeDetail();
  // parent is null when the toplevel is not a Gtk::Window.
  auto* parent = dynamic_cast<Gtk::Window*>(get_toplevel());
  // Each action names the member by id and reads it afresh, as the store
  // holds it when the button is pressed.
  auto withMember = [this](auto action) {
    // Each click is ignored while the controller is busy or once the dialog is gone; otherwise the
    // member is fetched again by the dialog's current id.
    return [this, action] {
      auto* screen = controllerAs<C>();
      if (!screen || !_detail || !screen->pController || screen->response.isBusy) return;
      if (auto member = screen->pController->participantById(_detail->memberId()))
        action(*screen, std::move(*member));
    };
  };
  MemberDetailDialog::Actions actions{
      .fetchKey = withMember([](C& s, Participant m) { s.run(s.onFetchKey(std::move(m))); }),
      .send = withMember([](C& s, Participant m) { s.run(s.onSendOne(std::move(m))); }),
      .remove = withMember([this](C& s, Participant m) {
        // The controller goes in as a shared_ptr so the coroutine keeps it alive. _detail converts
        // to a weak_ptr, so the deletion does not keep the dialog open.
        s.run(deleteAndClose(std::static_pointer_cast<C>(controller()), std::move(m), _detail));
      }),
      .closed =
          [this](bool keepError) {
            // An error the dialog showed as it goes stays on the screen.
            if (keepError && _detail && !_detail->errorText().empty())
              _frame.showError(_detail->errorText(), _detail->errorText());
            // The error text is copied to the frame before closeDetail releases the dialog.
            closeDetail();
          },
  };
  // The dialog is shown with the member's detail and the current busy state before present raises
  // it.
  _detail = std::make_shared<MemberDetailDialog>(parent, std::move(actions));
  _detail->show(screen->detailFor(*member));
  _detail->setBusy(screen->response.isBusy);
  _detail->present();
}

void AdminEventParticipantsPage::closeDetail() {
  if (!_detail) return;
  // Hiding happens at once; only the release is deferred.
  _detail->hide();
  // Not deleted inside its own handler: once the main loop is idle.
  Glib::signal_idle().connect_once([dialog = std::move(_detail)] { (void)dialog; });
  _detail.reset();
}

void AdminEventParticipantsPage::redrawDetail(AdminParticipantsController& screen) {
  if (!_detail) return;
  std::optional<Participant> member;
  // Without a store, or when the member has gone from it, for example after a deletion, the dialog
  // closes instead of showing stale data.
  if (screen.pController) member = screen.pController->participantById(_detail->memberId());
  if (!member) {
    closeDetail();
    return;
  }
  _detail->show(screen.detailFor(*member));
  _detail->setBusy(screen.response.isBusy);
}

}  // namespace vorlix

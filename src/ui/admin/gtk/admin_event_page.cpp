/*
 * Builds the admin event screen for an AdminEventController: cards for the event, its codes, its
 * members and its votings. In each icon button, redraw switches the icon and name between an edit
 * form and a view form. Actions go through runOnScreen, which passes the controller's result to
 * its run. Voting rows are AdminVotingRowItem widgets kept in _rowItems by voting id and reused
 * across redraws; applyRows builds at most kFirstRows rows at once and the rest in idle steps of
 * kRowsPerStep. Reordering, by drag and drop or by Alt+Up/Down, becomes onVotingReorder(from, to)
 * on the controller's voting list.
 */
#include "ui/admin/gtk/admin_event_page.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/grid.h>
#include <gtkmm/menuitem.h>

#include <algorithm>

#include "ui/admin/gtk/admin_style.h"
#include "ui/gtk/page_registry.h"
#include "widgets/discard_children.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

// Evaluated during static initialization; the bool only keeps the result.
[[maybe_unused]] const bool registered = registerScreen<AdminEventPage, AdminEventController>();

using C = AdminEventController;
// Target name for row drags; TARGET_SAME_APP below keeps these drags inside this application.
constexpr const char* kDragTarget = "VORLIX_ADMIN_VOTING";
// Rows built before the first frame (more than a window shows), and per
// idle step afterwards.
constexpr std::size_t kFirstRows = 16;
constexpr std::size_t kRowsPerStep = 32;

// Joins the lines with newline separators: {"a", "b"} gives "a\nb", and an empty list gives an
// empty string.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

// Sets icon, tooltip and accessible name in one step; redraw uses it to switch a button between
// its edit form and its view form.
void setIconButton(ButtonIcon& button, const char* icon, const std::string& name) {
  button.setIcon(icon);
  button.set_tooltip_text(name);
  button.get_accessible()->set_name(name);
}

}  // namespace

// One voting: the status button, the title and three lines below it.
class AdminVotingRowItem : public Gtk::ListBoxRow {
 public:
  // Builds the widgets once from row; when a row's look changes, applyRows replaces the row
  // instead of updating it.
  AdminVotingRowItem(const AdminVotingRow& row, std::function<void()> onStatus)
      : votingId(row.votingId),
        shown(row),
        _status(adminStatusIconName(row.statusIcon.symbol), row.statusAction, std::move(onStatus)) {
    get_accessible()->set_name(row.title);
    set_activatable(true);
    get_style_context()->add_class("admin-row");
    if (row.highlighted) get_style_context()->add_class("admin-row-highlight");
    _grid.set_column_spacing(16);
    _grid.set_margin_top(6);
    _grid.set_margin_bottom(6);
    _grid.set_margin_start(8);
    _grid.set_margin_end(8);
    _status.get_accessible()->set_name(row.statusAction + ": " + row.title);
    _status.get_style_context()->add_class(adminStatusTintClass(row.statusIcon.tint));
    _status.set_valign(Gtk::ALIGN_CENTER);
    // The status button spans both grid rows in column 0; the title and the three lines share
    // column 1.
    _grid.attach(_status, 0, 0, 1, 2);
    _title.set_text(row.title);
    wrapText(_title);
    _title.set_hexpand(true);
    if (row.titleLink) _title.get_style_context()->add_class("admin-link");
    _grid.attach(_title, 1, 0);
    _lines.set_text(row.typeTitle + "\n" + row.statusLine + "\n" + row.periodLine);
    _lines.set_xalign(0);
    _lines.get_style_context()->add_class("admin-small");
    _grid.attach(_lines, 1, 1);
    add(_grid);
    show_all();
  }

  // Identifies the voting on activation, even after the row has moved.
  const std::string votingId;
  // What the row draws, and its place in the list.
  const AdminVotingRow shown;
  // Read by the list's sort function; applyRows sets it to the row's index.
  std::size_t order = 0;

 private:
  Gtk::Grid _grid;
  ButtonIcon _status;
  Gtk::Label _title;
  Gtk::Label _lines;
};

template <class Action>
void AdminEventPage::runOnScreen(Action action) {
  // Does nothing without a C controller; otherwise the action's result goes to run.
  if (auto* screen = controllerAs<C>()) screen->run(action(*screen));
}

AdminEventPage::AdminEventPage(std::shared_ptr<AdminEventController> controller)
    : Page(controller),
      _frame(*this, {.title = controller->title(),
                     .onBack = [this] { goBack(); },
                     .scrollKey = controller->scrollBodyKey,
                     .spacing = 8,
                     .error = PageFrameOptions::ErrorPlace::aboveBody}),
      _refresh("view-refresh-symbolic", C::kRefresh,
               [this] { runOnScreen([](C& s) { return s.requestEventDetails(); }); }),
      _eventEdit("document-edit-symbolic", "",
                 [this] { runOnScreen([](C& s) { return s.onEventEditText(); }); }),
      _codeCard(""),
      _codeSettings("emblem-system-symbolic", "",
                    [this] { runOnScreen([](C& s) { return s.onEventEditSettings(); }); }),
      _codeColumn(Gtk::ORIENTATION_VERTICAL, 6),
      _manageCodes(C::kManageCodes,
                   [this] { runOnScreen([](C& s) { return s.onManageCodes(); }); }),
      _members("system-users-symbolic", "",
               [this] { runOnScreen([](C& s) { return s.onMembers(); }); }),
      _addVoting("list-add-symbolic", C::kAddVoting, [this] { addVoting(); }),
      _votingColumn(Gtk::ORIENTATION_VERTICAL, 4),
      _addVotingBelow(C::kAddVoting, [this] { addVoting(); }) {
  installAdminStyle();
  _refresh.get_accessible()->set_name(C::kRefresh);
  _frame.appBar().addAction(_refresh);
  // The menu with the preview.
  _menuButton.set_image_from_icon_name("open-menu-symbolic", Gtk::ICON_SIZE_BUTTON);
  _menuButton.set_relief(Gtk::RELIEF_NONE);
  _menuButton.set_tooltip_text("Menü");
  _menuButton.get_accessible()->set_name("Menü");
  _menuButton.set_valign(Gtk::ALIGN_CENTER);
  auto* preview = Gtk::make_managed<Gtk::MenuItem>(C::kPreview);
  preview->signal_activate().connect(
      [this] { runOnScreen([](C& s) { return s.onEventPreview(); }); });
  _menu.append(*preview);
  // Shows the preview entry so that it appears when the menu pops up.
  _menu.show_all();
  _menuButton.set_popup(_menu);
  _frame.appBar().addAction(_menuButton);
  auto& content = _frame.content();

  _eventIcon.set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _eventTile = CardWidget::listTileTitle(controller->title(), "", &_eventIcon, &_eventEdit);
  _eventCard.setTitleWidget(*_eventTile);
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);

  _codeCard.setTitleWidget(*CardWidget::listTileTitle(C::kCodesTitle, "", nullptr, &_codeSettings));
  _codeLines.set_xalign(0);
  _codeColumn.pack_start(_codeLines, Gtk::PACK_SHRINK);
  _manageCodes.set_halign(Gtk::ALIGN_START);
  // Its content shows; the redraw shows or hides the button.
  _manageCodes.show_all();
  _manageCodes.set_no_show_all(true);
  _codeColumn.pack_start(_manageCodes, Gtk::PACK_SHRINK);
  _codeCard.setChild(_codeColumn);
  content.pack_start(_codeCard, Gtk::PACK_SHRINK);

  _memberCard.setTitleWidget(*CardWidget::listTileTitle(C::kMembersTitle, "", nullptr, &_members));
  _memberLines.set_xalign(0);
  _memberCard.setChild(_memberLines);
  content.pack_start(_memberCard, Gtk::PACK_SHRINK);

  _addVoting.get_accessible()->set_name(C::kAddVoting);
  // Its content shows; the redraw shows or hides the button.
  _addVoting.show_all();
  _addVoting.set_no_show_all(true);
  _votingCard.setTitleWidget(
      *CardWidget::listTileTitle(C::kVotingsTitle, "", nullptr, &_addVoting));
  _votingRows.set_selection_mode(Gtk::SELECTION_NONE);
  // Rows keep their widgets when the order changes; the list sorts them.
  _votingRows.set_sort_func([](Gtk::ListBoxRow* a, Gtk::ListBoxRow* b) {
    const auto orderA = static_cast<AdminVotingRowItem*>(a)->order;
    const auto orderB = static_cast<AdminVotingRowItem*>(b)->order;
    return orderA < orderB ? -1 : orderA > orderB ? 1 : 0;
  });
  // A single click activates a row, which opens the voting through onVotingActivated.
  _votingRows.set_activate_on_single_click(true);
  _votingRows.get_accessible()->set_name(C::kVotingsTitle);
  _votingRows.signal_row_activated().connect(
      [this](Gtk::ListBoxRow* row) { onVotingActivated(row); });
  _votingColumn.pack_start(_votingRows, Gtk::PACK_SHRINK);
  _addVotingBelow.set_halign(Gtk::ALIGN_START);
  // Its content shows; the redraw shows or hides the button.
  _addVotingBelow.show_all();
  _addVotingBelow.set_no_show_all(true);
  _votingColumn.pack_start(_addVotingBelow, Gtk::PACK_SHRINK);
  _votingCard.setChild(_votingColumn);
  content.pack_start(_votingCard, Gtk::PACK_SHRINK);
  show_all();
}

void AdminEventPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  _frame.appBar().setTitle(screen->title());
  showResponse(_frame, screen->response);

  _eventTile->setTitle(screen->title());
  _eventTile->setSubtitle(screen->eventDate());
  if (screen->eventEditable()) {
    setIconButton(_eventEdit, "document-edit-symbolic", "Veranstaltung bearbeiten");
  } else {
    setIconButton(_eventEdit, "dialog-information-symbolic", "Veranstaltung anzeigen");
  }

  _codeLines.set_text(joinLines(screen->codeCardLines()));
  _manageCodes.set_visible(screen->showManageCodes());
  if (screen->codeSettingsEditable()) {
    setIconButton(_codeSettings, "emblem-system-symbolic", "Code-Einstellungen bearbeiten");
  } else {
    setIconButton(_codeSettings, "dialog-information-symbolic", "Code-Einstellungen anzeigen");
  }

  _memberLines.set_text(joinLines(screen->memberCardLines()));
  if (screen->membersManageable()) {
    setIconButton(_members, "system-users-symbolic", "Einladungen verwalten");
  } else {
    setIconButton(_members, "dialog-information-symbolic", "Einladungen anzeigen");
  }

  _addVoting.set_visible(screen->showAddVoting());
  _addVotingBelow.set_visible(screen->showSecondAddVoting());
  redrawVotings(*screen);
}

// Disconnects any pending build step, whose callback captures this, so that it cannot run on a
// destroyed page.
AdminEventPage::~AdminEventPage() { _building.disconnect(); }

void AdminEventPage::redrawVotings(AdminEventController& screen) {
  std::vector<AdminVotingRow> rows = screen.votingRows();
  const bool reorderable = screen.votingsReorderable();
  // Nothing to do when the rows and their reorderability are unchanged and rows already exist;
  // with no rows built, the pass still runs and updates the list's visibility.
  if (rows == _shownRows && reorderable == _shownReorderable && !_rowItems.empty()) return;
  // Reorder tooltips, key handlers and drag setup are attached only when a row is built, so a
  // change of reorderability rebuilds every row.
  if (reorderable != _shownReorderable) clearRows();
  _shownRows = std::move(rows);
  _shownReorderable = reorderable;
  _votingRows.set_visible(!_shownRows.empty());
  // Keeps at least as many rows as were built before. If rows are still missing and no build is
  // pending, later steps each raise the limit by kRowsPerStep, and each step's applyRows returns
  // true while rows are missing: for 100 rows, 16 now, then 48, 80 and 100.
  if (applyRows(std::max(_builtLimit, kFirstRows)) && !_building.connected()) {
    buildAfterNextFrame(_building, [this] { return applyRows(_builtLimit + kRowsPerStep); });
  }
}

// Removes every built row from the list and forgets it; the next applyRows builds the rows anew.
void AdminEventPage::clearRows() {
  for (auto& [key, item] : _rowItems) discardChild(_votingRows, *item);
  _rowItems.clear();
}

bool AdminEventPage::applyRows(std::size_t limit) {
  // The limit never exceeds the row count, so _builtLimit is the number of rows that should exist.
  _builtLimit = std::min(limit, _shownRows.size());
  std::map<std::string, int> seen;
  std::map<std::string, AdminVotingRowItem*> kept;
  AdminVotingRowItem* focus = nullptr;
  bool missing = false;
  for (std::size_t i = 0; i < _shownRows.size(); ++i) {
    const AdminVotingRow& row = _shownRows[i];
    // Repeated ids get distinct keys: ids a, b, a give keys a, b and a#1.
    const int repeat = seen[row.votingId]++;
    const std::string key =
        repeat == 0 ? row.votingId : row.votingId + "#" + std::to_string(repeat);
    AdminVotingRowItem* item = nullptr;
    // A built row is taken out of _rowItems; whatever is left there after the loop belongs to
    // votings that are gone.
    if (auto found = _rowItems.find(key); found != _rowItems.end()) {
      item = found->second;
      _rowItems.erase(found);
      // A row whose content changed is discarded; it is rebuilt below if its index is within the
      // limit.
      if (!(item->shown == row)) {
        discardChild(_votingRows, *item);
        item = nullptr;
      }
    }
    // New rows are built only below the limit; rows already built past it are kept.
    if (!item && i < _builtLimit) {
      const std::string id = row.votingId;
      item = Gtk::make_managed<AdminVotingRowItem>(row, [this, id] { onStatusPressed(id); });
      // Reorder support is attached only here, which is why redrawVotings rebuilds every row when
      // reorderability changes.
      if (_shownReorderable) {
        item->set_tooltip_text("Ziehen oder mit Alt+Pfeil hoch/runter verschieben");
        item->signal_key_press_event().connect(
            [this, id](GdkEventKey* key) { return onVotingKey(key, id); }, false);
        enableDragAndDrop(*item, id);
      }
      item->order = i;
      _votingRows.append(*item);
    }
    // An index at or past the limit has no row yet; it is reported as missing, so another build
    // step follows.
    if (!item) {
      missing = true;
      continue;
    }
    item->order = i;
    // If the row of the keyboard-moved voting is not built yet, _focusVotingId stays set for a
    // later pass.
    if (row.votingId == _focusVotingId) focus = item;
    kept.emplace(key, item);
  }
  // Rows of votings that are gone.
  for (auto& [key, item] : _rowItems) discardChild(_votingRows, *item);
  _rowItems = std::move(kept);
  // The orders were reassigned above; here the list re-sorts its rows by them.
  _votingRows.invalidate_sort();
  if (focus) {
    focus->grab_focus();
    _focusVotingId.clear();
  }
  return missing;
}

void AdminEventPage::enableDragAndDrop(Gtk::ListBoxRow& row, const std::string& votingId) {
  // Built once and shared by every row; TARGET_SAME_APP limits drops to this application.
  static const std::vector<Gtk::TargetEntry> targets{
      Gtk::TargetEntry(kDragTarget, Gtk::TARGET_SAME_APP, 0)};
  row.drag_source_set(targets, Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
  row.signal_drag_data_get().connect(
      [votingId](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data, guint, guint) {
        // Sends the voting id as 8-bit data of exactly its own length, with no terminator.
        data.set(kDragTarget, 8, reinterpret_cast<const guint8*>(votingId.data()),
                 static_cast<int>(votingId.size()));
      });
  // Every row is both a drag source and a drop target, with move as the only action.
  row.drag_dest_set(targets, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_MOVE);
  row.signal_drag_data_received().connect(
      [this, &row, votingId](const Glib::RefPtr<Gdk::DragContext>& context, int, int y,
                             const Gtk::SelectionData& data, guint, guint time) {
        // Dropped on the lower half: after this row, else before it.
        const bool after = y > row.get_allocated_height() / 2;
        onVotingDropped(data.get_data_as_string(), votingId, after);
        // Reports success without asking the source to delete anything; the move itself comes from
        // the controller.
        context->drag_finish(true, false, time);
      });
}

void AdminEventPage::onVotingDropped(const std::string& draggedId, const std::string& targetId,
                                     bool after) {
  auto* screen = controllerAs<C>();
  if (!screen || !screen->votingsReorderable()) return;
  // Positions come from the controller's voting list, not from the rows on screen.
  const auto& votings = screen->event->votings;
  int from = -1;
  int to = -1;
  for (size_t i = 0; i < votings.size(); ++i) {
    const std::string id = votings[i].id.value_or("");
    if (id == draggedId) from = static_cast<int>(i);
    // to is an insertion point in the list before removal: in [a, b, c], dropping a on the lower
    // half of c gives from 0, to 3.
    if (id == targetId) to = static_cast<int>(i) + (after ? 1 : 0);
  }
  // If either id is not found, nothing moves.
  if (from < 0 || to < 0) return;
  screen->run(screen->onVotingReorder(from, to));
}

bool AdminEventPage::onVotingKey(GdkEventKey* key, const std::string& votingId) {
  // Acts only while Alt is held; plain arrows return false and keep their normal behavior.
  if (!(key->state & GDK_MOD1_MASK)) return false;
  const bool up = key->keyval == GDK_KEY_Up;
  const bool down = key->keyval == GDK_KEY_Down;
  if (!up && !down) return false;
  auto* screen = controllerAs<C>();
  if (!screen || !screen->votingsReorderable()) return false;
  const auto& votings = screen->event->votings;
  for (size_t i = 0; i < votings.size(); ++i) {
    if (votings[i].id.value_or("") != votingId) continue;
    const int index = static_cast<int>(i);
    // Uses the same insertion-point convention as a drop: Alt+Down on index 0 gives target 2, the
    // place after the next voting.
    const int target = up ? index - 1 : index + 2;
    // At either end the key is still consumed but nothing moves: Alt+Up on index 0 gives -1, and
    // Alt+Down on the last voting gives size + 1.
    if (target < 0 || target > static_cast<int>(votings.size())) return true;
    // Remembered so that applyRows gives focus back to this row after the reorder redraw.
    _focusVotingId = votingId;
    screen->run(screen->onVotingReorder(index, target));
    return true;
  }
  return false;
}

void AdminEventPage::onVotingActivated(Gtk::ListBoxRow* row) {
  auto* screen = controllerAs<C>();
  auto* item = dynamic_cast<AdminVotingRowItem*>(row);
  if (!screen || !item) return;
  // Opens the voting only if the controller still knows its id.
  if (auto voting = screen->votingById(item->votingId))
    screen->run(screen->onGoToVoting(std::move(voting)));
}

void AdminEventPage::onStatusPressed(const std::string& votingId) {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  if (auto voting = screen->votingById(votingId))
    screen->run(screen->onVotingStatusChanged(std::move(*voting)));
}

void AdminEventPage::addVoting() {
  // Both add buttons share this; nullopt passes no existing voting.
  runOnScreen([](C& s) { return s.onGoToVoting(std::nullopt); });
}

}  // namespace vorlix

/*
 * Lists administered events by group. A drop-down holds the controller's groups, and below it a
 * card lists the chosen group's events as activatable rows, with two create buttons whose
 * visibility the controller decides. The constructor builds the widgets once. redraw copies
 * controller state into them and hands the drop-down to redrawGroups and the rows to redrawRows;
 * both rebuild only when the data differs from what they last showed. Choosing a group, activating
 * a row, creating and refreshing each call a controller handler and pass its result to run.
 */
#include "ui/admin/gtk/admin_event_list_page.h"

#include <atkmm/object.h>
#include <glibmm/markup.h>
#include <gtkmm/grid.h>

#include "ui/admin/gtk/admin_style.h"
#include "ui/gtk/page_registry.h"
#include "widgets/discard_children.h"
#include "widgets/drop_down_name.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered =
    registerScreen<AdminEventListPage, AdminEventListController>();

using C = AdminEventListController;

// One event: the date in front, the name, and the counters below it.
class AdminEventRowItem : public Gtk::ListBoxRow {
 public:
  // The row keeps only the event id. Activation looks the event up again through the controller.
  explicit AdminEventRowItem(const AdminEventRow& row) : eventId(row.eventId) {
    get_accessible()->set_name(row.title);
    set_activatable(true);
    get_style_context()->add_class("admin-row");
    if (row.highlighted) get_style_context()->add_class("admin-row-highlight");
    _grid.set_column_spacing(16);
    _grid.set_margin_top(8);
    _grid.set_margin_bottom(8);
    _grid.set_margin_start(8);
    _grid.set_margin_end(8);
    _date.set_text(row.date);
    _date.set_valign(Gtk::ALIGN_START);
    _grid.attach(_date, 0, 0);
    _title.set_text(row.title);
    wrapText(_title);
    if (row.titleLink) _title.get_style_context()->add_class("admin-link");
    _grid.attach(_title, 1, 0);
    const auto escape = [](const std::string& text) {
      return Glib::Markup::escape_text(text).raw();
    };
    // Every text piece is escaped before it goes into markup, so characters such as < or & in
    // names show literally. Only the open count is bold.
    _counts.set_markup(escape(C::kCountsLine) + "\n" + escape(C::kOpenLine) + " <b>" +
                       std::to_string(row.openCount) + "</b>\n" + escape(row.idleLine) + "\n" +
                       escape(row.endedLine));
    _counts.set_xalign(0);
    _grid.attach(_counts, 1, 1);
    // The title column takes the spare width, leaving the date column as narrow as its text.
    _title.set_hexpand(true);
    add(_grid);
    show_all();
  }

  const std::string eventId;

 private:
  Gtk::Grid _grid;
  Gtk::Label _date;
  Gtk::Label _title;
  Gtk::Label _counts;
};

}  // namespace

AdminEventListPage::AdminEventListPage(std::shared_ptr<AdminEventListController> controller)
    : Page(controller),
      _frame(*this, {.title = controller->title(),
                     .onBack = [this] { goBack(); },
                     .scrollKey = "admin_event_list",
                     .error = PageFrameOptions::ErrorPlace::aboveBody}),
      _refresh("view-refresh-symbolic", C::kRefresh,
               [this] {
                 if (auto* screen = controllerAs<C>()) screen->run(screen->onRefresh());
               }),
      _groupCard(C::kGroupCardTitle),
      _groupColumn(Gtk::ORIENTATION_VERTICAL, 8),
      _noGroups(C::kNoGroups),
      _add("list-add-symbolic", C::kAddEvent, [this] { createEvent(); }),
      _eventColumn(Gtk::ORIENTATION_VERTICAL, 4),
      _noEvents(C::kNoEvents),
      _addBelow(C::kAddEvent, [this] { createEvent(); }) {
  installAdminStyle();
  _refresh.get_accessible()->set_name(C::kRefresh);
  _frame.appBar().addAction(_refresh);
  auto& content = _frame.content();

  // The combo is filled by redrawGroups; onGroupChosen uses the _syncing flag to filter out
  // signals fired during that refill.
  nameDropDown(_groups, C::kGroupCardTitle, [this] { return _groups.get_active_text().raw(); });
  _groups.signal_changed().connect([this] { onGroupChosen(); });
  _groupColumn.pack_start(_groups, Gtk::PACK_SHRINK);
  wrapText(_noGroups);
  _noGroups.set_no_show_all(true);
  _groupColumn.pack_start(_noGroups, Gtk::PACK_SHRINK);
  _groupCard.setChild(_groupColumn);
  content.pack_start(_groupCard, Gtk::PACK_SHRINK);

  _add.get_accessible()->set_name(C::kAddEvent);
  // Its content shows; the redraw shows or hides the button.
  _add.show_all();
  _add.set_no_show_all(true);
  _eventTitle = CardWidget::listTileTitle(C::kEventCardTitle, "", nullptr, &_add);
  _eventCard.setTitleWidget(*_eventTitle);
  _loading.set_no_show_all(true);
  _eventColumn.pack_start(_loading, Gtk::PACK_SHRINK);
  wrapText(_noEvents);
  _noEvents.set_no_show_all(true);
  _eventColumn.pack_start(_noEvents, Gtk::PACK_SHRINK);
  _rows.set_selection_mode(Gtk::SELECTION_NONE);
  _rows.set_activate_on_single_click(true);
  _rows.get_accessible()->set_name(C::kEventCardTitle);
  _rows.signal_row_activated().connect([this](Gtk::ListBoxRow* row) { onRowActivated(row); });
  _eventColumn.pack_start(_rows, Gtk::PACK_SHRINK);
  // Its content shows; the redraw shows or hides the button.
  _addBelow.show_all();
  _addBelow.set_no_show_all(true);
  _addBelow.set_halign(Gtk::ALIGN_START);
  _eventColumn.pack_start(_addBelow, Gtk::PACK_SHRINK);
  _eventCard.setChild(_eventColumn);
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);
  show_all();
}

void AdminEventListPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  _frame.appBar().setTitle(screen->title());
  showResponse(_frame, screen->response);
  redrawGroups(*screen);
  _eventTitle->setSubtitle(screen->selectedGroup ? screen->selectedGroup->name : "");
  _add.set_visible(screen->showAddButton());
  _addBelow.set_visible(screen->showSecondAddButton());
  // The spinner shows only while no events have arrived and a request is busy. A refresh while
  // events already exist keeps the rows rather than the spinner.
  const bool loading = !screen->events && screen->response.isBusy;
  _loading.set_visible(loading);
  if (loading) {
    _loading.start();
  } else {
    _loading.stop();
  }
  // The empty-list notice needs a chosen group. The whole event card disappears when the
  // controller reports no groups.
  _noEvents.set_visible(screen->showsNoEvents() && screen->selectedGroup.has_value());
  _eventCard.set_visible(!screen->showsNoGroups());
  redrawRows(*screen);
}

void AdminEventListPage::redrawGroups(AdminEventListController& screen) {
  std::vector<std::string> ids;
  std::vector<std::string> names;
  for (const Group& group : screen.groups()) {
    ids.push_back(group.id);
    names.push_back(group.name);
  }
  // remove_all, append and set_active_id all emit changed. The flag makes onGroupChosen ignore
  // them, so a refill never reports a choice back to the controller.
  _syncing = true;
  // The list is rebuilt only when ids or names differ; a rename under the same ids also counts.
  // Otherwise the existing entries stay as they are.
  if (ids != _shownGroupIds || names != _shownGroupNames) {
    _groups.remove_all();
    for (size_t i = 0; i < ids.size(); ++i) _groups.append(ids[i], names[i]);
    _shownGroupIds = std::move(ids);
    _shownGroupNames = std::move(names);
  }
  const std::string selected = screen.selectedGroup ? screen.selectedGroup->id : "";
  if (_groups.get_active_id() != selected) _groups.set_active_id(selected);
  _groups.set_visible(!_shownGroupIds.empty());
  _noGroups.set_visible(screen.showsNoGroups());
  _syncing = false;
}

void AdminEventListPage::redrawRows(AdminEventListController& screen) {
  std::vector<AdminEventRow> rows = screen.eventRows();
  // Equal rows mean no rebuild, so ordinary redraws keep the existing row widgets.
  if (rows == _shownRows) return;
  discardChildren(_rows);
  // make_managed hands ownership of each new row to the list box.
  for (const AdminEventRow& row : rows) _rows.append(*Gtk::make_managed<AdminEventRowItem>(row));
  _rows.set_visible(!rows.empty());
  _shownRows = std::move(rows);
}

void AdminEventListPage::onGroupChosen() {
  if (_syncing) return;
  auto* screen = controllerAs<C>();
  const std::string id = _groups.get_active_id();
  // An empty id means no entry is active, as happens during a refill. An id not among the current
  // groups is ignored as well.
  if (!screen || id.empty()) return;
  for (const Group& group : screen->groups()) {
    if (group.id == id) {
      screen->run(screen->onGroupsChanges(group));
      return;
    }
  }
}

void AdminEventListPage::onRowActivated(Gtk::ListBoxRow* row) {
  auto* screen = controllerAs<C>();
  // The signal delivers the base row type. A row that is not an event row, or an event the
  // controller no longer finds, does nothing.
  auto* item = dynamic_cast<AdminEventRowItem*>(row);
  if (!screen || !item) return;
  if (auto event = screen->eventById(item->eventId)) screen->run(screen->onEventClick(event));
}

void AdminEventListPage::createEvent() {
  if (auto* screen = controllerAs<C>()) screen->run(screen->onCreateNewEvent());
}

}  // namespace vorlix

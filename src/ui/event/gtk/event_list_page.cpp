#include "ui/event/gtk/event_list_page.h"

#include <atkmm/object.h>
#include <glibmm/markup.h>
#include <gtkmm/grid.h>

#include "objects/voting_server.h"
#include "ui/event/gtk/event_widgets.h"
#include "ui/gtk/page_registry.h"
#include "widgets/read_more_text.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered = registerScreen<EventListPage, EventController>();

using C = EventController;

constexpr const char* kGreen = "#2e7d32";
constexpr const char* kRed = "#d32f2f";
constexpr const char* kOrange = "#ef6c00";
constexpr const char* kPlain = "#616161";

const char* colorOf(GroupIconColor color) {
  switch (color) {
    case GroupIconColor::green:
      return kGreen;
    case GroupIconColor::red:
      return kRed;
    case GroupIconColor::orange:
      return kOrange;
    case GroupIconColor::none:
      break;
  }
  return kPlain;
}

Glib::RefPtr<Gdk::Pixbuf> groupIcon(GroupIconColor color) {
  return event_widgets::coloredIcon("system-users-symbolic", colorOf(color), 18);
}

}  // namespace

EventListPage::EventListPage(std::shared_ptr<EventController> controller)
    : Page(controller),
      _appBar(C::kTitle, false, [this] { goBack(); }),
      _refresh("view-refresh-symbolic", C::kRefresh,
               [this] {
                 if (auto* screen = controllerAs<C>()) screen->run(screen->onRefresh());
               }),
      _scroll("event_list", 0),
      _loader(_scroll),
      _groupCard(C::kGroupCardTitle),
      _groupColumn(Gtk::ORIENTATION_VERTICAL, 12),
      _groupStore(Gtk::ListStore::create(_groupColumns)),
      _filterRow(Gtk::ORIENTATION_HORIZONTAL, 16),
      _filterLabel(C::kFilterLabel),
      _filterOpen(C::kFilterOpen),
      _filterClosed(C::kFilterClosed),
      _filterWithLotCode(C::kFilterWithLotCode),
      _emptyRow(Gtk::ORIENTATION_HORIZONTAL, 12),
      _emptyText(C::kNoEvents),
      _eventCard(C::kEventCardTitle) {
  _refresh.get_accessible()->set_name(C::kRefresh);
  _appBar.addAction(_refresh);
  pack_start(_appBar, Gtk::PACK_SHRINK);
  pack_start(_error, Gtk::PACK_SHRINK);
  pack_start(_loader, Gtk::PACK_EXPAND_WIDGET);
  auto& content = _scroll.content();
  content.set_margin_top(16);
  content.set_margin_bottom(24);
  content.set_spacing(4);

  // The group drop-down: a coloured group icon and the name per entry.
  _groups.set_model(_groupStore);
  _groups.pack_start(_groupColumns.icon, false);
  _groups.pack_start(_groupColumns.name);
  _groups.get_accessible()->set_name(C::kGroupCardTitle);
  _groups.signal_changed().connect([this] { onGroupChosen(); });
  _groupColumn.pack_start(_groups, Gtk::PACK_SHRINK);

  _filterLabel.set_xalign(0);
  _filterRow.pack_start(_filterLabel, Gtk::PACK_SHRINK);
  const std::pair<Gtk::CheckButton*, void (C::*)(bool)> filters[] = {
      {&_filterOpen, &C::onEventFilterOpen},
      {&_filterClosed, &C::onEventFilterClosed},
      {&_filterWithLotCode, &C::onEventFilterWithLotCode}};
  for (auto [box, handler] : filters) {
    box->signal_toggled().connect([this, box = box, handler = handler] {
      if (_syncing) return;
      if (auto* screen = controllerAs<C>()) (screen->*handler)(box->get_active());
    });
    _filterRow.pack_start(*box, Gtk::PACK_SHRINK);
  }
  _groupColumn.pack_start(_filterRow, Gtk::PACK_SHRINK);
  _groupCard.setChild(_groupColumn);
  content.pack_start(_groupCard, Gtk::PACK_SHRINK);

  event_widgets::setColoredIcon(_emptyIcon, "window-close-symbolic", kRed, 24);
  wrapText(_emptyText);
  _emptyRow.pack_start(_emptyIcon, Gtk::PACK_SHRINK);
  _emptyRow.pack_start(_emptyText, Gtk::PACK_EXPAND_WIDGET);
  _emptyCard.setChild(_emptyRow, false);
  content.pack_start(_emptyCard, Gtk::PACK_SHRINK);

  _eventList.set_selection_mode(Gtk::SELECTION_NONE);
  _eventList.set_activate_on_single_click(true);
  _eventList.get_accessible()->set_name(C::kEventCardTitle);
  _eventList.signal_row_activated().connect([this](Gtk::ListBoxRow* row) { onRowActivated(row); });
  _eventCard.setChild(_eventList);
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);
  show_all();
  _eventCard.hide();
}

Gtk::ListBoxRow* EventListPage::makeRow(const EventRow& row) {
  auto* item = Gtk::make_managed<Gtk::ListBoxRow>();
  item->get_accessible()->set_name(row.title);
  item->set_activatable(true);
  event_widgets::ensureStyles();
  if (row.highlighted) item->get_style_context()->add_class("event-row-highlight");
  item->get_style_context()->add_class("event-row");
  auto* grid = Gtk::make_managed<Gtk::Grid>();
  grid->set_column_spacing(16);
  grid->set_margin_top(8);
  grid->set_margin_bottom(8);
  grid->set_margin_start(8);
  grid->set_margin_end(8);

  Gtk::Widget* leading = nullptr;
  if (row.icon == EventRowIcon::check) {
    auto* check = Gtk::make_managed<Gtk::Image>();
    event_widgets::setColoredIcon(*check, "object-select-symbolic", kGreen, 22);
    check->get_accessible()->set_name("Zugang vorhanden");
    leading = check;
  } else {
    leading = event_widgets::newBadge(row.icon == EventRowIcon::badgeRed);
  }
  leading->set_valign(Gtk::ALIGN_CENTER);
  // Titles line up whichever icon leads.
  auto* leadingBox = Gtk::make_managed<Gtk::Box>();
  leadingBox->set_size_request(40, -1);
  leadingBox->set_center_widget(*leading);
  grid->attach(*leadingBox, 0, 0);

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->set_hexpand(true);
  texts->set_valign(Gtk::ALIGN_CENTER);
  auto* title = Gtk::make_managed<Gtk::Label>(row.title);
  wrapText(*title);
  if (row.titleBold) title->get_style_context()->add_class("event-bold");
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  if (!row.shortDescription.empty()) {
    texts->pack_start(*Gtk::make_managed<ReadMoreText>(row.shortDescription), Gtk::PACK_SHRINK);
  }
  grid->attach(*texts, 1, 0);

  // Both counter lines in one label: rows are many, widgets are dear.
  auto* counters = Gtk::make_managed<Gtk::Label>();
  std::string first = Glib::Markup::escape_text(row.firstLine).raw();
  if (row.firstLineBold) first = "<b>" + first + "</b>";
  if (row.firstLineGreen)
    first = std::string("<span foreground=\"") + kGreen + "\">" + first + "</span>";
  counters->set_markup(first + "\n" + Glib::Markup::escape_text(row.secondLine).raw());
  counters->set_justify(Gtk::JUSTIFY_RIGHT);
  counters->set_xalign(1);
  counters->set_valign(Gtk::ALIGN_CENTER);
  grid->attach(*counters, 2, 0);

  item->add(*grid);
  item->show_all();
  return item;
}
void EventListPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  _loader.setBusy(screen->response.isBusy);
  _error.update(screen->response);
  _syncing = true;
  _filterOpen.set_active(screen->eventFilterOpen);
  _filterClosed.set_active(screen->eventFilterClosed);
  _filterWithLotCode.set_active(screen->eventFilterWithLotCode);
  _syncing = false;
  redrawGroups(*screen);
  redrawRows(*screen);
}

void EventListPage::redrawGroups(EventController& screen) {
  std::vector<GroupEntry> entries;
  for (const Group& group : screen.groupChoices())
    entries.push_back({group.id, group.name, screen.groupIconColor(group)});
  _syncing = true;
  if (entries != _shownGroups) {
    _groupStore->clear();
    for (const auto& entry : entries) {
      auto row = *_groupStore->append();
      row[_groupColumns.icon] = groupIcon(entry.color);
      row[_groupColumns.name] = entry.id.empty() ? std::string() : entry.name;
      row[_groupColumns.id] = entry.id;
    }
    _shownGroups = entries;
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id == screen.currentGroup.id) {
      if (_groups.get_active_row_number() != static_cast<int>(i))
        _groups.set_active(static_cast<int>(i));
      break;
    }
  }
  _syncing = false;
}

void EventListPage::redrawRows(EventController& screen) {
  std::vector<EventRow> rows = screen.eventRows();
  _emptyCard.set_visible(rows.empty());
  _eventCard.set_visible(!rows.empty());
  if (rows == _shownRows) return;
  for (Gtk::Widget* child : _eventList.get_children()) _eventList.remove(*child);
  for (const EventRow& row : rows) _eventList.append(*makeRow(row));
  _shownRows = std::move(rows);
}

void EventListPage::onGroupChosen() {
  if (_syncing) return;
  auto* screen = controllerAs<C>();
  auto active = _groups.get_active();
  if (!screen || !active) return;
  const std::string id = (*active)[_groupColumns.id];
  for (const Group& group : screen->groupChoices()) {
    if (group.id == id) {
      screen->run(screen->onGroupsChanges(group));
      return;
    }
  }
}

void EventListPage::onRowActivated(Gtk::ListBoxRow* row) {
  auto* screen = controllerAs<C>();
  if (!screen || !row) return;
  const int index = row->get_index();
  if (index < 0 || index >= static_cast<int>(_shownRows.size())) return;
  const std::string& eventId = _shownRows[static_cast<size_t>(index)].eventId;
  for (const VotingEvent& event : screen->events) {
    if (event.eventId == eventId) {
      screen->run(screen->onEventTapped(event));
      return;
    }
  }
}

}  // namespace vorlix

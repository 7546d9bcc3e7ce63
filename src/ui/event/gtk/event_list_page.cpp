/*
 * Builds and refreshes the GTK page of the event browser for an EventController. The constructor
 * lays out the group drop-down, the three filter boxes, the two failure notices, the empty card
 * and the event card, and wires their signals to controller calls started through screen->run.
 * redraw copies the controller's state in: first the response, then the filter states, the group
 * list and the event rows. Rows live as EventRowItem widgets in _items. redrawRows updates those
 * rows in place and shows up to kFirstRows of them at once. It leaves the rest in _toShow and
 * _pending, which buildMoreRows works through in time-boxed batches after the next frame.
 */
#include "ui/event/gtk/event_list_page.h"

#include "widgets/drop_down_name.h"

#include <atkmm/object.h>
#include <glibmm/main.h>

#include "objects/voting_server.h"
#include "ui/event/gtk/event_widgets.h"
#include "ui/gtk/page_registry.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

// Registers this page as the view of EventController screens during static initialisation; the
// variable exists only so the call runs.
[[maybe_unused]] const bool registered = registerScreen<EventListPage, EventController>();

using C = EventController;

constexpr const char* kGreen = "#2e7d32";
constexpr const char* kRed = "#d32f2f";
constexpr const char* kOrange = "#ef6c00";
constexpr const char* kPlain = "#616161";

// Maps a group icon colour to a colour string. The none case, and any value the switch does not
// list, falls through to kPlain.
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

// An 18-pixel users icon tinted in the group's colour, for the first column of the drop-down
// store.
Glib::RefPtr<Gdk::Pixbuf> groupIcon(GroupIconColor color) {
  return event_widgets::coloredIcon("system-users-symbolic", colorOf(color), 18);
}

}  // namespace

// Members are initialised in header declaration order, so _groupColumns exists before _groupStore
// passes it to Gtk::ListStore::create.
EventListPage::EventListPage(std::shared_ptr<EventController> controller)
    : Page(controller),
      _frame(*this, {.title = C::kTitle,
                     .onBack = [this] { goBack(); },
                     .scrollKey = "event_list",
                     .error = PageFrameOptions::ErrorPlace::aboveBody}),
      _refresh("view-refresh-symbolic", C::kRefresh,
               [this] {
                 // The controller is looked up on each click, so a page whose controller is gone
                 // does nothing. Refresh and the group-failure retry both rerun onRefresh.
                 if (auto* screen = controllerAs<C>()) screen->run(screen->onRefresh());
               }),
      _groupCard(C::kGroupCardTitle),
      _groupColumn(Gtk::ORIENTATION_VERTICAL, 12),
      _groupStore(Gtk::ListStore::create(_groupColumns)),
      _filterRow(Gtk::ORIENTATION_HORIZONTAL, 16),
      _filterLabel(C::kFilterLabel),
      _filterOpen(C::kFilterOpen),
      _filterClosed(C::kFilterClosed),
      _filterWithLotCode(C::kFilterWithLotCode),
      _groupsFailure([this] {
        if (auto* screen = controllerAs<C>()) screen->run(screen->onRefresh());
      }),
      _eventsFailure([this] {
        // A failed event list retries only the events, through retryEvents; the groups are not
        // reloaded.
        if (auto* screen = controllerAs<C>()) screen->run(screen->retryEvents());
      }),
      _emptyRow(Gtk::ORIENTATION_HORIZONTAL, 12),
      _emptyText(C::kNoEvents),
      _eventCard(C::kEventCardTitle) {
  _refresh.get_accessible()->set_name(C::kRefresh);
  _frame.appBar().addAction(_refresh);
  auto& content = _frame.content();

  // The group drop-down: a coloured group icon and the name per entry.
  _groups.set_model(_groupStore);
  // The icon cell keeps its own width (expand false) and the name cell takes the rest.
  _groups.pack_start(_groupColumns.icon, false);
  _groups.pack_start(_groupColumns.name);
  // The lambda gives the active row's name, or an empty string when no row is active.
  nameDropDown(_groups, C::kGroupCardTitle, [this]() -> std::string {
    auto active = _groups.get_active();
    return active ? Glib::ustring((*active)[_groupColumns.name]).raw() : std::string();
  });
  _groups.signal_changed().connect([this] { onGroupChosen(); });
  _groupColumn.pack_start(_groups, Gtk::PACK_SHRINK);

  _filterLabel.set_xalign(0);
  _filterRow.pack_start(_filterLabel, Gtk::PACK_SHRINK);
  // Each box is paired with the controller member that takes its new state, so one loop wires all
  // three.
  const std::pair<Gtk::CheckButton*, void (C::*)(bool)> filters[] = {
      {&_filterOpen, &C::onEventFilterOpen},
      {&_filterClosed, &C::onEventFilterClosed},
      {&_filterWithLotCode, &C::onEventFilterWithLotCode}};
  for (auto [box, handler] : filters) {
    box->signal_toggled().connect([this, box = box, handler = handler] {
      // Toggles made by redraw itself are not handed back to the controller.
      if (_syncing) return;
      if (auto* screen = controllerAs<C>()) (screen->*handler)(box->get_active());
    });
    _filterRow.pack_start(*box, Gtk::PACK_SHRINK);
  }
  _groupColumn.pack_start(_filterRow, Gtk::PACK_SHRINK);
  _groupCard.setChild(_groupColumn);
  content.pack_start(_groupCard, Gtk::PACK_SHRINK);
  content.pack_start(_groupsFailure, Gtk::PACK_SHRINK);
  content.pack_start(_eventsFailure, Gtk::PACK_SHRINK);

  event_widgets::setColoredIcon(_emptyIcon, "window-close-symbolic", kRed, 24);
  wrapText(_emptyText);
  _emptyRow.pack_start(_emptyIcon, Gtk::PACK_SHRINK);
  _emptyRow.pack_start(_emptyText, Gtk::PACK_EXPAND_WIDGET);
  _emptyCard.setChild(_emptyRow, false);
  content.pack_start(_emptyCard, Gtk::PACK_SHRINK);

  // Starts with an empty list so that _eventList exists before the first redraw.
  newEventList();
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);
  show_all();
  // show_all also showed the event card; it stays hidden until redrawRows has rows for it.
  _eventCard.hide();
}

// _building holds the batch callback that captures this, so it is cut before the page goes.
EventListPage::~EventListPage() { _building.disconnect(); }

void EventListPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  showResponse(_frame, screen->response);
  // set_active fires toggled. The _syncing flag makes the handlers skip these changes, so copying
  // the controller's values never calls back into it.
  _syncing = true;
  _filterOpen.set_active(screen->eventFilterOpen);
  _filterClosed.set_active(screen->eventFilterClosed);
  _filterWithLotCode.set_active(screen->eventFilterWithLotCode);
  _syncing = false;
  redrawGroups(*screen);
  redrawRows(*screen);
}

// Only when the wanted entries differ from the last shown ones is the store rebuilt, so an
// unchanged group list keeps its rows.
void EventListPage::redrawGroups(EventController& screen) {
  std::vector<GroupEntry> entries;
  for (const Group& group : screen.groupChoices())
    entries.push_back({group.id, group.name, screen.groupIconColor(group)});
  // Clearing the store and set_active both fire changed; _syncing keeps onGroupChosen from taking
  // them as a user choice.
  _syncing = true;
  if (entries != _shownGroups) {
    _groupStore->clear();
    for (const auto& entry : entries) {
      auto row = *_groupStore->append();
      row[_groupColumns.icon] = groupIcon(entry.color);
      // The entry with an empty id shows the kNoGroupChosen text instead of its name.
      row[_groupColumns.name] = entry.id.empty() ? std::string(C::kNoGroupChosen) : entry.name;
      row[_groupColumns.id] = entry.id;
    }
    _shownGroups = entries;
  }
  // Selects the row of the current group. set_active is skipped when that row is already active,
  // so no extra changed signal fires. If the current group is not listed, the selection stays as
  // it was.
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
  _groupsFailure.update(screen.groupsFailure);
  _eventsFailure.update(screen.eventsFailure);
  // A list that failed to load is not "no events".
  _emptyCard.set_visible(rows.empty() && !screen.eventsFailure && !screen.groupsFailure);
  // The event card shows as soon as any row is to be shown, even while later rows are still
  // pending.
  _eventCard.set_visible(!rows.empty());
  // The rows are the same as last time, so only the visibility above could change, and any running
  // batches go on as before.
  if (rows == _shownRows) return;
  const std::vector<VotingEvent>& events = screen.events;
  // The rows built stay while they are those of the first events in order.
  bool reusable = _items.size() <= events.size();
  for (size_t i = 0; reusable && i < _items.size(); ++i)
    reusable = _items[i]->eventId() == events[i].eventId;
  if (!reusable) newEventList();

  // Maps event id to the row to show; events the filter hides get no entry. The pointers point
  // into rows, which is used until its move into _shownRows.
  std::unordered_map<std::string, const EventRow*> shown;
  for (const EventRow& row : rows) shown.emplace(row.eventId, &row);
  // Batches left from an earlier redraw are dropped; the loops below decide afresh what every item
  // and event needs.
  _toShow.clear();
  _toShowNext = 0;
  // Rows that show now, in list order: the first screenful comes at once.
  size_t shownNow = 0;
  for (EventRowItem* item : _items) {
    auto found = shown.find(item->eventId());
    if (found == shown.end()) {
      if (item->get_visible()) item->hide();
      continue;
    }
    item->update(*found->second);
    // A row already visible stays visible, so shown rows never blink. Otherwise only the first
    // kFirstRows visible rows show at once, and the others wait in _toShow.
    if (item->get_visible() || shownNow < kFirstRows) {
      item->show();
      ++shownNow;
    } else {
      _toShow.push_back(item);
    }
  }
  _pending.clear();
  _pendingNext = 0;
  // Events past the built items become pending rows, each marked with whether the filter shows it.
  // Hidden ones are still built later, so the list keeps the group's order and later filters only
  // hide and show.
  for (size_t i = _items.size(); i < events.size(); ++i) {
    auto found = shown.find(events[i].eventId);
    if (found != shown.end()) {
      _pending.emplace_back(*found->second, true);
    } else {
      _pending.emplace_back(screen.eventRow(events[i]), false);
    }
  }
  _shownRows = std::move(rows);

  // Builds rows now while fewer than kFirstRows are visible, with at most kMaxFirstRows builds,
  // and only while no built row waits in _toShow. Example: with nothing built and every other
  // pending row hidden, 40 builds yield 20 visible rows.
  for (size_t built = 0; shownNow < kFirstRows && built < kMaxFirstRows && _toShow.empty() &&
                         _pendingNext < _pending.size();
       ++built) {
    if (_pending[_pendingNext].second) ++shownNow;
    buildNextRow();
  }
  // When every row is done, any batch still scheduled is cancelled; otherwise the rest goes to the
  // after-frame batches.
  if (allRowsDone()) {
    _building.disconnect();
  } else {
    buildPendingAfterNextFrame();
  }
}

// The old items go with the old list, so _items and _toShow are cleared here; _pending is left for
// the caller to refill.
void EventListPage::newEventList() {
  _items.clear();
  _toShow.clear();
  _toShowNext = 0;
  _eventList = Gtk::make_managed<Gtk::ListBox>();
  _eventList->set_selection_mode(Gtk::SELECTION_NONE);
  // One click activates a row, and onRowActivated turns that into onEventTapped.
  _eventList->set_activate_on_single_click(true);
  _eventList->get_accessible()->set_name(C::kEventCardTitle);
  _eventList->signal_row_activated().connect([this](Gtk::ListBoxRow* row) { onRowActivated(row); });
  // The list shown before goes with its rows.
  _eventCard.setChild(*_eventList);
}

// Takes the next pending row by reference and advances _pendingNext. A row the filter hides is
// built hidden but still appended, so the list order matches the group's.
void EventListPage::buildNextRow() {
  const auto& [row, visible] = _pending[_pendingNext++];
  auto* item = Gtk::make_managed<EventRowItem>(row);
  if (!visible) item->hide();
  _eventList->append(*item);
  _items.push_back(item);
}

bool EventListPage::buildMoreRows() {
  // The batch deadline; g_get_monotonic_time counts microseconds.
  const gint64 end = g_get_monotonic_time() + kBatchMicroseconds;
  // A row shown costs its layout in the next frame, not here: as many per
  // batch as at once on a redraw.
  size_t shown = 0;
  // Rows waiting in _toShow are shown first, then new rows are built. Only showing a waiting row
  // counts toward kFirstRows, and building is bounded by the deadline alone. The deadline is
  // checked after each step, so every call does at least one.
  while (!allRowsDone() && shown < kFirstRows) {
    if (_toShowNext < _toShow.size()) {
      _toShow[_toShowNext++]->show();
      ++shown;
    } else {
      buildNextRow();
    }
    if (g_get_monotonic_time() >= end) break;
  }
  return !allRowsDone();
}

void EventListPage::buildPendingAfterNextFrame() {
  // Already waiting for the frame or building: that work takes the new rows.
  if (_building.connected()) return;
  // The lambda's result tells whether more rows remain; _building holds the connection, so
  // redrawRows and the destructor can cancel it.
  buildAfterNextFrame(_building, [this] { return buildMoreRows(); });
}

// The chosen row's id is looked up among the controller's current group choices, and that Group is
// handed to onGroupsChanges. An id no longer among them does nothing.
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

// A row keeps only its event id, so the VotingEvent is found in the controller's current events. A
// row whose event is gone does nothing.
void EventListPage::onRowActivated(Gtk::ListBoxRow* row) {
  auto* screen = controllerAs<C>();
  auto* item = dynamic_cast<EventRowItem*>(row);
  if (!screen || !item) return;
  for (const VotingEvent& event : screen->events) {
    if (event.eventId == item->eventId()) {
      screen->run(screen->onEventTapped(event));
      return;
    }
  }
}

}  // namespace vorlix

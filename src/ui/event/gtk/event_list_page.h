#pragma once
// The event browser: the group drop-down with coloured group icons and the
// event filter, then the events of the group as rows with their counters.
// The error of the last exchange shows at the top, the loading cover lies
// over the body while an exchange runs. A group list or event list that
// could not be loaded says so under the group card, with "Erneut versuchen".
//
// The list holds one row per event of the group, in the group's order, kept
// across redraws: a redraw updates what changed and a filter only hides and
// shows rows. The first screenful of rows is shown at once; the others are
// built or shown in batches while the main loop is idle after the next
// frame (a row shown the first time is laid out the first time, which is
// what costs). New rows always go to the end of the list (a row put between
// others makes GTK lay out again all rows after it). So a group of a
// thousand events opens and filters without a pause.

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/combobox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/liststore.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/event/event_controller.h"
#include "ui/event/gtk/event_row_item.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/empty_state.h"
#include "widgets/page_frame.h"

namespace vorlix {

class EventListPage : public Page {
 public:
  // Rows shown at once on a redraw (building at most kMaxFirstRows rows to
  // find them), and the time an idle batch after it may take to build or
  // show rows: short enough that scrolling meanwhile stays smooth.
  static constexpr size_t kFirstRows = 20;
  static constexpr size_t kMaxFirstRows = 40;
  static constexpr gint64 kBatchMicroseconds = 20'000;

  explicit EventListPage(std::shared_ptr<EventController> controller);
  ~EventListPage() override;
  void redraw() override;
  // Every row of the last redraw is built and shown.
  [[nodiscard]] bool allRowsDone() const {
    return _toShowNext >= _toShow.size() && _pendingNext >= _pending.size();
  }

 private:
  struct GroupColumns : Gtk::TreeModelColumnRecord {
    GroupColumns() {
      add(icon);
      add(name);
      add(id);
    }
    Gtk::TreeModelColumn<Glib::RefPtr<Gdk::Pixbuf>> icon;
    Gtk::TreeModelColumn<Glib::ustring> name;
    Gtk::TreeModelColumn<std::string> id;
  };
  struct GroupEntry {
    std::string id;
    std::string name;
    GroupIconColor color;
    bool operator==(const GroupEntry& other) const = default;
  };

  void redrawGroups(EventController& screen);
  void redrawRows(EventController& screen);
  // An empty list in the card, instead of the one shown.
  void newEventList();
  // Builds the next pending row at the end of the list.
  void buildNextRow();
  // Shows or builds pending rows for about kBatchMicroseconds, at least
  // one; false once none is left.
  bool buildMoreRows();
  void buildPendingAfterNextFrame();
  void onGroupChosen();
  void onRowActivated(Gtk::ListBoxRow* row);

  PageFrame _frame;
  ButtonIcon _refresh;
  CardWidget _groupCard;
  Gtk::Box _groupColumn;
  GroupColumns _groupColumns;
  Glib::RefPtr<Gtk::ListStore> _groupStore;
  Gtk::ComboBox _groups;
  Gtk::Box _filterRow;
  Gtk::Label _filterLabel;
  Gtk::CheckButton _filterOpen;
  Gtk::CheckButton _filterClosed;
  Gtk::CheckButton _filterWithLotCode;
  EmptyState _groupsFailure;
  EmptyState _eventsFailure;
  CardWidget _emptyCard;
  Gtk::Box _emptyRow;
  Gtk::Image _emptyIcon;
  Gtk::Label _emptyText;
  CardWidget _eventCard;
  // Managed by the card; replaced when the events change other than at their end.
  Gtk::ListBox* _eventList = nullptr;
  std::vector<GroupEntry> _shownGroups;
  std::vector<EventRow> _shownRows;
  // The rows of the first events of the group, in its order, shown or hidden.
  std::vector<EventRowItem*> _items;
  // The rows of the other events, from _pendingNext on, and whether they show.
  std::vector<std::pair<EventRow, bool>> _pending;
  size_t _pendingNext = 0;
  // Built rows to show, from _toShowNext on; before the rows to build.
  std::vector<EventRowItem*> _toShow;
  size_t _toShowNext = 0;
  sigc::connection _building;
  bool _syncing = false;
};

}  // namespace vorlix

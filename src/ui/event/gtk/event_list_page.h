#pragma once
// The event browser: the group drop-down with coloured group icons and the
// event filter, then the events of the group as rows with their counters.
// The error of the last exchange shows at the top, the loading cover lies
// over the body while an exchange runs.

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/combobox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/liststore.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/event/event_controller.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/loader.h"
#include "widgets/my_app_bar.h"
#include "widgets/scroll_body.h"
#include "widgets/server_error_message.h"

namespace vorlix {

class EventListPage : public Page {
 public:
  explicit EventListPage(std::shared_ptr<EventController> controller);
  void redraw() override;

  // The widget of one event row, as the list shows it (managed).
  static Gtk::ListBoxRow* makeRow(const EventRow& row);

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
  void onGroupChosen();
  void onRowActivated(Gtk::ListBoxRow* row);

  MyAppBar _appBar;
  ButtonIcon _refresh;
  ServerErrorMessage _error;
  ScrollBody _scroll;
  LoaderBox _loader;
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
  CardWidget _emptyCard;
  Gtk::Box _emptyRow;
  Gtk::Image _emptyIcon;
  Gtk::Label _emptyText;
  CardWidget _eventCard;
  Gtk::ListBox _eventList;
  std::vector<GroupEntry> _shownGroups;
  std::vector<EventRow> _shownRows;
  bool _syncing = false;
};

}  // namespace vorlix

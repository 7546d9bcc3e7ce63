#pragma once
// The administered-event list: the group drop-down, then the card of the
// group's events with their counters and the buttons that create an event.
// The error of the last exchange shows at the top.

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/spinner.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/admin/admin_event_list_controller.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"

namespace vorlix {

class AdminEventListPage : public Page {
 public:
  explicit AdminEventListPage(std::shared_ptr<AdminEventListController> controller);
  void redraw() override;

 private:
  void redrawGroups(AdminEventListController& screen);
  void redrawRows(AdminEventListController& screen);
  void onGroupChosen();
  void onRowActivated(Gtk::ListBoxRow* row);
  void createEvent();

  PageFrame _frame;
  ButtonIcon _refresh;
  CardWidget _groupCard;
  Gtk::Box _groupColumn;
  Gtk::ComboBoxText _groups;
  Gtk::Label _noGroups;
  CardWidget _eventCard;
  ListTile* _eventTitle = nullptr;
  ButtonIcon _add;
  Gtk::Box _eventColumn;
  Gtk::Spinner _loading;
  Gtk::Label _noEvents;
  Gtk::ListBox _rows;
  ButtonSub _addBelow;
  std::vector<std::string> _shownGroupIds;
  std::vector<std::string> _shownGroupNames;
  std::vector<AdminEventRow> _shownRows;
  bool _syncing = false;
};

}  // namespace vorlix

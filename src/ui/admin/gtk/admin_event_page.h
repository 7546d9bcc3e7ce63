#pragma once
// The overview of an administered event: four cards (the event, its
// participation codes, its member invitations and its votings). A voting
// row moves up or down with Alt+Up and Alt+Down when the votings may be
// reordered; its status button starts, ends, counts or shows the results.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/menu.h>
#include <gtkmm/menubutton.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/admin/admin_event_controller.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"

namespace vorlix {

class AdminVotingRowItem;

class AdminEventPage : public Page {
 public:
  explicit AdminEventPage(std::shared_ptr<AdminEventController> controller);
  ~AdminEventPage() override;
  void redraw() override;

 private:
  void redrawVotings(AdminEventController& screen);
  // Makes the rows match _shownRows: rows whose voting and look are
  // unchanged are kept and only put in their new place; rows not built yet
  // are built up to `limit`. True while rows are missing.
  bool applyRows(std::size_t limit);
  void clearRows();
  // A row can be dragged onto another: it goes before or after it.
  void enableDragAndDrop(Gtk::ListBoxRow& row, const std::string& votingId);
  void onVotingDropped(const std::string& draggedId, const std::string& targetId, bool after);
  // Alt+Up / Alt+Down on a voting row.
  bool onVotingKey(GdkEventKey* key, const std::string& votingId);
  void onVotingActivated(Gtk::ListBoxRow* row);
  void onStatusPressed(const std::string& votingId);
  void addVoting();
  template <class Action>
  void runOnScreen(Action action);

  PageFrame _frame;
  ButtonIcon _refresh;
  Gtk::MenuButton _menuButton;
  Gtk::Menu _menu;

  CardWidget _eventCard;
  ListTile* _eventTile = nullptr;
  Gtk::Image _eventIcon;
  ButtonIcon _eventEdit;

  CardWidget _codeCard;
  ButtonIcon _codeSettings;
  Gtk::Box _codeColumn;
  Gtk::Label _codeLines;
  ButtonSub _manageCodes;

  CardWidget _memberCard;
  ButtonIcon _members;
  Gtk::Label _memberLines;

  CardWidget _votingCard;
  ButtonIcon _addVoting;
  Gtk::Box _votingColumn;
  Gtk::ListBox _votingRows;
  ButtonSub _addVotingBelow;

  std::vector<AdminVotingRow> _shownRows;
  bool _shownReorderable = false;
  // The rows built, by voting id (with "#n" for an id that repeats).
  std::map<std::string, AdminVotingRowItem*> _rowItems;
  std::size_t _builtLimit = 0;
  sigc::connection _building;
  // The voting moved by the keyboard keeps the focus after the redraw.
  std::string _focusVotingId;
};

}  // namespace vorlix

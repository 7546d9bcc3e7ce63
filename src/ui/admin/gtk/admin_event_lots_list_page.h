#pragma once
// The code list: the event card, the search field, a framed list of the
// codes and, under it, what can be done with the chosen code (its status,
// copying it) and "Aktive Codes deaktivieren".
//
// The list is a tree view in fixed-height mode over a model of row numbers
// (admin_event_lots_rows.h): only the rows in view are drawn, so a hundred
// thousand codes open and filter at once. A row draws its code (struck
// through when invalidated, in italics when used) and its status as a
// drop-down; Ctrl+C, the context menu and "Kopieren" copy the chosen code.

#include <gtkmm/box.h>
#include <gtkmm/cellrenderercombo.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/treeview.h>

#include <array>
#include <memory>
#include <optional>

#include "ui/admin/admin_event_lots_list_controller.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/page_frame.h"

namespace vorlix {

class AdminEventLotsListPage : public Page {
 public:
  explicit AdminEventLotsListPage(std::shared_ptr<AdminEventLotsListController> controller);
  ~AdminEventLotsListPage() override;
  void redraw() override;

  // The code list, for tests and benchmarks.
  [[nodiscard]] Gtk::TreeView& codeList() { return _list; }
  [[nodiscard]] Gtk::SearchEntry& searchField() { return _search; }

 private:
  void buildList();
  // The store position of the chosen row, if any.
  [[nodiscard]] std::optional<size_t> selectedPosition() const;
  void copySelected();
  void changeStatus(size_t position, int status);
  void drawCode(Gtk::CellRenderer* renderer, const Gtk::TreeModel::iterator& iter);
  void drawStatus(Gtk::CellRenderer* renderer, const Gtk::TreeModel::iterator& iter);
  void redrawChosen(AdminEventLotsListController& screen);
  bool onListKey(GdkEventKey* key);
  bool onListButton(GdkEventButton* button);
  void measured();

  PageFrame _frame;
  CardWidget _eventCard;
  Gtk::Image _eventIcon;
  ListTile* _eventTile = nullptr;
  CardWidget _codeCard;
  Gtk::Image _codeIcon;
  Gtk::Box _codeColumn{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::SearchEntry _search;
  Gtk::ScrolledWindow _scroller;
  Gtk::TreeView _list;
  Gtk::TreeViewColumn _codeColumnView;
  Gtk::TreeViewColumn _statusColumnView;
  Gtk::CellRendererText _codeRenderer;
  Gtk::CellRendererCombo _statusRenderer;
  // The drop-down entries by status: 0 "gelöscht", 1 "aktiv" and "gelöscht",
  // 2 "verwendet".
  std::array<Glib::RefPtr<Gtk::ListStore>, 3> _choices;
  Gtk::TreeModelColumnRecord _choiceColumns;
  Gtk::TreeModelColumn<Glib::ustring> _choiceText;
  Gtk::Label _empty;
  Gtk::Box _buttons{Gtk::ORIENTATION_HORIZONTAL, 8};
  ButtonSub _copy;
  Gtk::ComboBoxText _status;
  ButtonSub _deactivate;
  Gtk::Menu _rowMenu;

  Glib::RefPtr<Gtk::TreeModel> _rows;
  uint64_t _shownVersion = UINT64_MAX;
  size_t _shownCount = SIZE_MAX;
  // The chosen code whose statuses the drop-down below the list offers.
  std::optional<size_t> _statusFor;
  bool _fillingStatus = false;
  sigc::connection _measure;
};

}  // namespace vorlix

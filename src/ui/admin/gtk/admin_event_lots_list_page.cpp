/*
 * Shows one event's lot codes in a tree view whose model holds only row numbers. Each visible cell
 * asks the controller for its code at draw time through shownPosition and codeAt. redraw swaps in
 * a fresh numbered model only when the rows version or shown count changes; otherwise it just
 * repaints. The chosen row drives the copy button and the status drop-down below the list. Status
 * changes from that drop-down or from the in-row combo both reach the controller through
 * changeStatus. The list height comes from the controller's lotListHeight, derived from sizes that
 * measured reports after layout.
 */
#include "ui/admin/gtk/admin_event_lots_list_page.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <algorithm>
#include <glibmm/main.h>
#include <gtkmm/menuitem.h>

#include "objects/lot_code.h"
#include "ui/admin/gtk/admin_event_lots_rows.h"
#include "ui/admin/gtk/admin_style.h"
#include "ui/gtk/page_registry.h"
#include "widgets/drop_down_name.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered =
    registerScreen<AdminEventLotsListPage, AdminEventLotsListController>();

using C = AdminEventLotsListController;
// Status column width in pixels. The column uses fixed sizing, which fixed-height mode requires of
// every column.
constexpr int kStatusWidth = 140;

int statusIndex(int status) {
  // Invalidated and used map to themselves, and every other status maps to active. The result
  // indexes _choices directly, so the entry order in buildList must follow these status values.
  return status == LotCode::kInvalidated || status == LotCode::kUsed ? status : LotCode::kActive;
}

}  // namespace

AdminEventLotsListPage::AdminEventLotsListPage(
    std::shared_ptr<AdminEventLotsListController> controller)
    : Page(controller),
      _frame(*this, {.title = C::kTitle,
                     .onBack = [this] { goBack(); },
                     .spacing = 8,
                     .error = PageFrameOptions::ErrorPlace::aboveBody}),
      _copy(C::kCopy, [this] { copySelected(); }),
      _deactivate(C::kDeactivate) {
  installAdminStyle();
  Gtk::Box& content = _frame.content();
  _eventIcon.set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _eventTile = CardWidget::listTileTitle(controller->eventName(), "", &_eventIcon, nullptr, true);
  _eventCard.setTitleWidget(*_eventTile);
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);

  _codeIcon.set_from_icon_name("view-list-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _codeCard.setTitleWidget(*CardWidget::listTileTitle(C::kCardTitle, "", &_codeIcon));
  _search.set_placeholder_text(C::kSearchHint);
  _search.get_accessible()->set_name(C::kSearchHint);
  _search.signal_changed().connect([this] {
    auto* screen = controllerAs<C>();
    // redraw writes the controller's text back into the field, which emits changed again. This
    // equality check keeps that echo from reaching the controller a second time.
    if (!screen || _search.get_text() == screen->search.text) return;
    TextInput value;
    value.setText(_search.get_text());
    screen->onLotCodeSearch(std::move(value));
  });
  _codeColumn.pack_start(_search, Gtk::PACK_SHRINK);

  buildList();
  _scroller.set_shadow_type(Gtk::SHADOW_IN);
  _scroller.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  _scroller.add(_list);
  _codeColumn.pack_start(_scroller, Gtk::PACK_SHRINK);
  _empty.set_xalign(0);
  _empty.set_no_show_all(true);
  _codeColumn.pack_start(_empty, Gtk::PACK_SHRINK);

  _copy.get_accessible()->set_name(C::kCopy);
  _status.get_accessible()->set_name(C::kStatus);
  nameDropDown(_status, C::kStatus, [this] { return std::string(_status.get_active_text()); });
  _status.signal_changed().connect([this] {
    // Ignores changes while redrawChosen refills the drop-down and when no code is chosen. The
    // chosen text is matched back to a status by comparing it with statusText.
    if (_fillingStatus || !_statusFor) return;
    const std::string chosen = _status.get_active_text();
    for (int status : {LotCode::kInvalidated, LotCode::kActive, LotCode::kUsed}) {
      if (LotCode::statusText(status) == chosen) changeStatus(*_statusFor, status);
    }
  });
  _deactivate.get_accessible()->set_name(C::kDeactivate);
  _deactivate.setOnPressed([this] {
    if (auto* screen = controllerAs<C>()) screen->run(screen->onDeactivateActive());
  });
  _buttons.pack_start(_copy, Gtk::PACK_SHRINK);
  _buttons.pack_start(_status, Gtk::PACK_SHRINK);
  _buttons.pack_end(_deactivate, Gtk::PACK_SHRINK);
  _codeColumn.pack_start(_buttons, Gtk::PACK_SHRINK);
  _codeCard.setChild(_codeColumn);
  content.pack_start(_codeCard, Gtk::PACK_SHRINK);

  auto* copyItem = Gtk::make_managed<Gtk::MenuItem>(C::kCopy);
  copyItem->signal_activate().connect([this] { copySelected(); });
  _rowMenu.append(*copyItem);
  _rowMenu.show_all();
  _rowMenu.attach_to_widget(_list);

  // The list takes the height the body leaves beside what is above and
  // below it, measured after each layout that changed them.
  auto remeasure = [this](Gtk::Allocation&) {
    // Several allocations in one layout queue a single idle callback. It reads the sizes once
    // layout has settled, and returning false makes it run once.
    if (!_measure.connected())
      _measure = Glib::signal_idle().connect([this] {
        measured();
        return false;
      });
  };
  _frame.scroll().signal_size_allocate().connect(remeasure);
  _frame.content().signal_size_allocate().connect(remeasure);
  show_all();
  redraw();
}

// Disconnects a pending idle callback so it cannot call measured on a destroyed page.
AdminEventLotsListPage::~AdminEventLotsListPage() { _measure.disconnect(); }

void AdminEventLotsListPage::buildList() {
  _choiceColumns.add(_choiceText);
  // Index 0 offers invalidated alone, 1 offers active and invalidated, 2 offers used alone. All
  // rows share these models; drawStatus picks one per row.
  const std::array<std::vector<int>, 3> entries{
      std::vector<int>{LotCode::kInvalidated},
      std::vector<int>{LotCode::kActive, LotCode::kInvalidated},
      std::vector<int>{LotCode::kUsed}};
  for (size_t i = 0; i < _choices.size(); ++i) {
    _choices[i] = Gtk::ListStore::create(_choiceColumns);
    // Each entry holds only the status text. signal_edited later hands that text back, and it is
    // matched against statusText again.
    for (int status : entries[i]) (*_choices[i]->append())[_choiceText] = LotCode::statusText(status);
  }

  _list.set_headers_visible(false);
  _list.set_enable_search(false);
  _list.get_accessible()->set_name(C::kCardTitle);
  _codeColumnView.set_title("Teilnahmecode");
  _codeColumnView.pack_start(_codeRenderer, true);
  _codeColumnView.set_cell_data_func(
      _codeRenderer, [this](Gtk::CellRenderer* r, const Gtk::TreeModel::iterator& it) {
        drawCode(r, it);
      });
  _codeColumnView.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  _codeColumnView.set_expand(true);
  _codeColumnView.set_fixed_width(200);
  _codeRenderer.property_ellipsize() = Pango::ELLIPSIZE_END;

  _statusColumnView.set_title(C::kStatus);
  _statusColumnView.pack_start(_statusRenderer, false);
  _statusColumnView.set_cell_data_func(
      _statusRenderer, [this](Gtk::CellRenderer* r, const Gtk::TreeModel::iterator& it) {
        drawStatus(r, it);
      });
  _statusColumnView.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  _statusColumnView.set_fixed_width(kStatusWidth);
  _statusRenderer.property_has_entry() = false;
  // The combo reads its entries from model column 0, which is _choiceText, the only column added.
  _statusRenderer.property_text_column() = 0;
  _statusRenderer.signal_edited().connect(
      [this](const Glib::ustring& path, const Glib::ustring& text) {
        auto* screen = controllerAs<C>();
        if (!screen || !_rows) return;
        Gtk::TreeModel::iterator iter = _rows->get_iter(path);
        if (!iter) return;
        // The edited path is a row number in the numbered model. shownPosition turns it into the
        // store position that changeStatus expects.
        const size_t position = screen->shownPosition(numberedRow(iter));
        for (int status : {LotCode::kInvalidated, LotCode::kActive, LotCode::kUsed}) {
          if (LotCode::statusText(status) == text.raw()) changeStatus(position, status);
        }
      });
  _list.append_column(_codeColumnView);
  _list.append_column(_statusColumnView);
  // Requires fixed sizing on every column, which both columns set above.
  _list.set_fixed_height_mode(true);
  _list.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  _list.get_selection()->signal_changed().connect([this] {
    if (auto* screen = controllerAs<C>()) redrawChosen(*screen);
  });
  _list.add_events(Gdk::KEY_PRESS_MASK | Gdk::BUTTON_PRESS_MASK);
  // Connected before the default handlers, so Ctrl+C and the menu key are handled ahead of the
  // view's own key bindings.
  _list.signal_key_press_event().connect([this](GdkEventKey* key) { return onListKey(key); },
                                         false);
  _list.signal_button_press_event().connect(
      [this](GdkEventButton* button) { return onListButton(button); }, false);
}

void AdminEventLotsListPage::drawCode(Gtk::CellRenderer* renderer,
                                      const Gtk::TreeModel::iterator& iter) {
  auto* text = static_cast<Gtk::CellRendererText*>(renderer);
  auto* screen = controllerAs<C>();
  // Without a controller, or without a code at that position, the cell is blank and neither struck
  // through nor italic.
  std::optional<LotCode> code =
      screen ? screen->codeAt(screen->shownPosition(numberedRow(iter))) : std::nullopt;
  text->property_text() = code ? code->toString() : std::string();
  text->property_strikethrough() = code && code->s == LotCode::kInvalidated;
  text->property_style() =
      code && code->s == LotCode::kUsed ? Pango::STYLE_ITALIC : Pango::STYLE_NORMAL;
}

void AdminEventLotsListPage::drawStatus(Gtk::CellRenderer* renderer,
                                        const Gtk::TreeModel::iterator& iter) {
  auto* combo = static_cast<Gtk::CellRendererCombo*>(renderer);
  auto* screen = controllerAs<C>();
  std::optional<LotCode> code =
      screen ? screen->codeAt(screen->shownPosition(numberedRow(iter))) : std::nullopt;
  // A missing code falls back to the invalidated model. Its text stays empty and the cell is not
  // editable.
  const int status = code ? code->s : LotCode::kInvalidated;
  combo->property_model() = _choices[static_cast<size_t>(statusIndex(status))];
  combo->property_text() = code ? LotCode::statusText(status) + " ▾" : std::string();
  // One entry offers no choice.
  combo->property_editable() =
      code && C::statusChoices(status).size() > 1 && screen && !screen->busy();
}

std::optional<size_t> AdminEventLotsListPage::selectedPosition() const {
  auto* screen = controllerAs<C>();
  // get_selection is not const in gtkmm, hence the cast. A selected row with no code yields
  // nothing, so callers only get positions that codeAt resolves.
  auto iter = const_cast<Gtk::TreeView&>(_list).get_selection()->get_selected();
  if (!screen || !iter) return std::nullopt;
  const size_t position = screen->shownPosition(numberedRow(iter));
  if (!screen->codeAt(position)) return std::nullopt;
  return position;
}

void AdminEventLotsListPage::copySelected() {
  auto* screen = controllerAs<C>();
  if (auto position = selectedPosition(); screen && position)
    screen->onCopyLotToClipboard(*position);
}

void AdminEventLotsListPage::changeStatus(size_t position, int status) {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  // The controller redraws when something changes; a choice of the status
  // the code has changes nothing.
  screen->run(screen->onLotCodeStatusChanged({position}, status));
}

bool AdminEventLotsListPage::onListKey(GdkEventKey* key) {
  const bool control = (key->state & GDK_CONTROL_MASK) != 0;
  // Both keyvals are accepted because Shift or Caps Lock delivers the upper-case keyval.
  if (control && (key->keyval == GDK_KEY_c || key->keyval == GDK_KEY_C)) {
    copySelected();
    return true;
  }
  // The menu key opens the row menu only when a code is chosen; otherwise the key passes to the
  // view.
  if (key->keyval == GDK_KEY_Menu && selectedPosition()) {
    _rowMenu.popup_at_widget(&_list, Gdk::GRAVITY_CENTER, Gdk::GRAVITY_NORTH_WEST, nullptr);
    return true;
  }
  return false;
}

bool AdminEventLotsListPage::onListButton(GdkEventButton* button) {
  // Only a single right-button press is handled. Double clicks and other buttons pass through to
  // the view.
  if (button->type != GDK_BUTTON_PRESS || button->button != GDK_BUTTON_SECONDARY) return false;
  Gtk::TreeModel::Path path;
  Gtk::TreeViewColumn* column = nullptr;
  int cellX = 0;
  int cellY = 0;
  if (!_list.get_path_at_pos(static_cast<int>(button->x), static_cast<int>(button->y), path,
                             column, cellX, cellY))
    return false;
  // The row under the pointer is selected first, so the menu's copy acts on the clicked row. A
  // click outside any row already returned false above.
  _list.get_selection()->select(path);
  _rowMenu.popup_at_pointer(reinterpret_cast<GdkEvent*>(button));
  return true;
}

void AdminEventLotsListPage::measured() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  Gtk::Box& content = _frame.content();
  int x = 0;
  int above = 0;
  // above is the scroller's top within the content box. If the translation fails, nothing is
  // reported.
  if (!_scroller.translate_coordinates(content, 0, 0, x, above)) return;
  // The natural height holds the margins and does not follow the body.
  int minimum = 0;
  int natural = 0;
  content.get_preferred_height(minimum, natural);
  screen->onBodySize(_frame.scroll().get_allocated_height());
  screen->onTitleSize(above);
  // What lies below the list is the natural height minus everything above it and the list itself.
  // For example, 900 - 200 - 500 gives 200 for the buttons. The result is clamped at 0.
  screen->onButtonsSize(std::max(0, natural - above - _scroller.get_allocated_height()));
}

void AdminEventLotsListPage::redrawChosen(AdminEventLotsListController& screen) {
  const std::optional<size_t> position = selectedPosition();
  std::optional<LotCode> code = position ? screen.codeAt(*position) : std::nullopt;
  _copy.setOnPressed(code ? OnPressed([this] { copySelected(); }) : OnPressed());
  // The flag is set before filling because remove_all, append and set_active_text emit changed,
  // which would otherwise look like a user choice.
  _fillingStatus = true;
  _statusFor = code ? position : std::nullopt;
  _status.remove_all();
  if (code) {
    for (const auto& [status, text] : C::statusChoices(code->s)) _status.append(text);
    _status.set_active_text(LotCode::statusText(code->s));
  }
  // Enabled only for a chosen code with more than one choice while the controller is not busy.
  // This is the same rule drawStatus applies to the in-row combo.
  _status.set_sensitive(code && C::statusChoices(code->s).size() > 1 && !screen.busy());
  _fillingStatus = false;
}

void AdminEventLotsListPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  showResponse(_frame, screen->response);
  _eventTile->setTitle(screen->eventName());
  _eventTile->setSubtitle(screen->eventDate() + "\n" + screen->createdLine());
  if (_search.get_text() != screen->search.text) _search.set_text(screen->search.text);

  // The initial maximum values make the first redraw always build a model.
  if (screen->rowsVersion() != _shownVersion || screen->shownCount() != _shownCount) {
    _shownVersion = screen->rowsVersion();
    _shownCount = screen->shownCount();
    // A new model in one step: the view drops the old rows at once.
    _rows = makeNumberedRows(_shownCount);
    _list.set_model(_rows);
  } else {
    // Statuses changed in place.
    _list.queue_draw();
  }
  // A change in this height brings a new layout, which in turn measures again.
  _scroller.set_size_request(-1, screen->lotListHeight);
  const std::string empty = screen->emptyText();
  _empty.set_text(empty);
  _empty.set_visible(!empty.empty());
  _deactivate.set_sensitive(screen->allowDeactivate());
  // Runs last, so the drop-down reflects the new model and the current busy state.
  redrawChosen(*screen);
}

}  // namespace vorlix

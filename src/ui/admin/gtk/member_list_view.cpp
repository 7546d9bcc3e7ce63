/*
 * Shows members in a framed, scrolled tree view: each row has the member id plus a key mark and a
 * code mark, each with a colour and a word. The list store holds only the id and two booleans per
 * row; the two cell data functions build the coloured markup from those booleans each time a row
 * is drawn. show compares new lines with the copy kept in _shown. It updates rows in place when
 * the ids are the same, and rebuilds the store through fill when they differ. A click or Enter on
 * a row passes that row's id to onActivated.
 */
#include "ui/admin/gtk/member_list_view.h"

#include <atkmm/object.h>
#include <glibmm/markup.h>

namespace vorlix {
namespace {

constexpr const char* kGreen = "#388E3C";
constexpr const char* kRed = "#D32F2F";
constexpr const char* kGrey = "#757575";
constexpr const char* kCheck = "\u2714";
constexpr const char* kWarning = "\u26A0";

std::string markText(const char* label, const char* mark, const char* colour, const char* word) {
  return std::string(label) + " <span foreground=\"" + colour + "\" weight=\"bold\">" + mark +
         "</span> " + word;
}

}  // namespace

// Builds the same words as the key column's markup, but without colour or span tags.
std::string MemberListView::keyText(bool hasKey) {
  return std::string(kKeyLabel) + " " + (hasKey ? kCheck : kWarning) + " " +
         (hasKey ? kKeyPresent : kKeyMissing);
}

// Like the code column, this always uses the check mark; only the final word tells sent from not
// sent.
std::string MemberListView::codeText(bool delivered) {
  return std::string(kCodeLabel) + " " + kCheck + " " + (delivered ? kCodeSent : kCodeNotSent);
}

MemberListView::MemberListView(const std::string& accessibleName)
    : _store(Gtk::ListStore::create(_columns)) {
  set_shadow_type(Gtk::SHADOW_IN);
  _scroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_AUTOMATIC);
  // A width of -1 keeps the natural width; only the height is fixed, at kHeight (200) pixels.
  _scroll.set_size_request(-1, kHeight);
  _view.set_model(_store);
  _view.set_headers_visible(false);
  _view.set_enable_search(false);
  _view.set_activate_on_single_click(true);
  _view.get_accessible()->set_name(accessibleName);

  // Fixed-height mode measures one line for all: every column has a fixed
  // width, so a long list costs no more to lay out than what is in view.
  _idColumn.set_title("Mitgliedsnummer");
  _idColumn.pack_start(_idCell, true);
  _idColumn.add_attribute(_idCell.property_text(), _columns.id);
  _idCell.property_ellipsize() = Pango::ELLIPSIZE_END;
  _idColumn.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  _idColumn.set_fixed_width(160);
  _idColumn.set_expand(true);
  _keyColumn.set_title(kKeyLabel);
  _keyColumn.pack_start(_keyCell, true);
  // The store keeps only the boolean, so the markup is rebuilt each time a row is drawn.
  _keyColumn.set_cell_data_func(_keyCell, [this](Gtk::CellRenderer*, const Gtk::TreeIter& row) {
    const bool hasKey = (*row)[_columns.hasKey];
    _keyCell.property_markup() =
        markText(kKeyLabel, hasKey ? kCheck : kWarning, hasKey ? kGreen : kRed,
                 hasKey ? kKeyPresent : kKeyMissing);
  });
  _keyColumn.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  _keyColumn.set_fixed_width(210);
  _codeColumn.set_title(kCodeLabel);
  _codeColumn.pack_start(_codeCell, true);
  _codeColumn.set_cell_data_func(_codeCell, [this](Gtk::CellRenderer*, const Gtk::TreeIter& row) {
    const bool delivered = (*row)[_columns.delivered];
    _codeCell.property_markup() = markText(kCodeLabel, kCheck, delivered ? kGreen : kGrey,
                                           delivered ? kCodeSent : kCodeNotSent);
  });
  _codeColumn.set_sizing(Gtk::TREE_VIEW_COLUMN_FIXED);
  _codeColumn.set_fixed_width(270);
  // All three cells get the same vertical padding, so every row has the height that fixed-height
  // mode measures once.
  for (Gtk::CellRendererText* cell : {&_idCell, &_keyCell, &_codeCell}) cell->property_ypad() = 3;
  _view.append_column(_idColumn);
  _view.append_column(_keyColumn);
  _view.append_column(_codeColumn);
  // GTK only allows fixed-height mode when every column uses fixed sizing, so this call comes
  // after all three columns are set up and appended.
  _view.set_fixed_height_mode(true);

  _view.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path& path, Gtk::TreeViewColumn*) {
        auto row = _store->get_iter(path);
        // If the path no longer resolves to a row, or no callback is set, the activation is
        // ignored.
        if (!row || !onActivated) return;
        const Glib::ustring id = (*row)[_columns.id];
        onActivated(id.raw());
      });
  _scroll.add(_view);
  add(_scroll);
}

void MemberListView::show(const std::vector<MemberLine>& lines) {
  // This early return works because the store always holds exactly the rows of _shown, in the same
  // order.
  if (lines == _shown) return;
  bool sameIds = lines.size() == _shown.size();
  // Ids are compared position by position. For example, [A,B] and [B,A] count as different, so the
  // store is rebuilt.
  for (size_t i = 0; sameIds && i < lines.size(); ++i) sameIds = lines[i].id == _shown[i].id;
  if (sameIds) {
    // Only marks changed: the rows stay, with the cursor and the scroll place.
    size_t i = 0;
    for (auto row : _store->children()) {
      const MemberLine& line = lines[i];
      // Only rows whose marks differ are written; untouched rows cause no row-changed signal.
      if (!(line == _shown[i])) {
        row[_columns.hasKey] = line.hasKey;
        row[_columns.delivered] = line.delivered;
      }
      ++i;
    }
  } else {
    fill(lines);
  }
  // _shown is kept in step with the store, which is what the comparisons above depend on.
  _shown = lines;
}

void MemberListView::fill(const std::vector<MemberLine>& lines) {
  // Without the view attached the store tells no one about each new row.
  _view.unset_model();
  _store->clear();
  for (const MemberLine& line : lines) {
    auto row = *_store->append();
    row[_columns.id] = line.id;
    row[_columns.hasKey] = line.hasKey;
    row[_columns.delivered] = line.delivered;
  }
  _view.set_model(_store);
}

}  // namespace vorlix

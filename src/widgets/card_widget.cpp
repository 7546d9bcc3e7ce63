/*
 * ListTile is a one-row list box with an optional leading widget, title and subtitle, and an
 * optional trailing widget laid out in a grid. Its row activates and takes focus only with a tap
 * handler, and its accessible name and description follow the title and subtitle. CardWidget is a
 * framed column with a title label, or a caller's title widget in its place, above one child. It
 * keeps only pointers to these widgets and removes them from the column when they are replaced.
 */
#include "widgets/card_widget.h"

#include <pangomm/attrlist.h>

#include "widgets/long_text.h"

namespace vorlix {
namespace {

void scaleLabel(Gtk::Label& label, double scale) {
  Pango::AttrList attributes;
  auto attribute = Pango::Attribute::create_attr_scale(scale);
  attributes.insert(attribute);
  // set_attributes replaces whatever attributes the label had, leaving only the scale.
  label.set_attributes(attributes);
}

}  // namespace

ListTile::ListTile(const std::string& title, const std::string& subtitle, Gtk::Widget* leading,
                   Gtk::Widget* trailing, bool isThreeLine, std::function<void()> onTap)
    : _texts(Gtk::ORIENTATION_VERTICAL, 2) {
  get_style_context()->add_class("list-tile");
  set_selection_mode(Gtk::SELECTION_NONE);
  _grid.set_column_spacing(16);
  _grid.set_margin_top(8);
  _grid.set_margin_bottom(8);
  _grid.set_margin_start(8);
  _grid.set_margin_end(8);
  if (leading) {
    // In a three-line tile the leading widget stays at the top beside the longer text.
    leading->set_valign(isThreeLine ? Gtk::ALIGN_START : Gtk::ALIGN_CENTER);
    _grid.attach(*leading, 0, 0);
  }
  // Titles and subtitles are often a server's names: any length.
  limitLines(_title);
  _title.get_style_context()->add_class("list-tile-title");
  limitLines(_subtitle, isThreeLine ? 2 : kLongTextLines);
  _subtitle.get_style_context()->add_class("list-tile-subtitle");
  // no_show_all keeps _row.show_all from revealing an empty subtitle; its visibility is set after
  // show_all.
  _subtitle.set_no_show_all(true);
  _texts.pack_start(_title, Gtk::PACK_SHRINK);
  _texts.pack_start(_subtitle, Gtk::PACK_SHRINK);
  _texts.set_hexpand(true);
  _texts.set_valign(Gtk::ALIGN_CENTER);
  _grid.attach(_texts, 1, 0);
  if (trailing) {
    trailing->set_valign(Gtk::ALIGN_CENTER);
    _grid.attach(*trailing, 2, 0);
  }
  setTitle(title);
  setSubtitle(subtitle);
  _row.add(_grid);
  append(_row);
  signal_row_activated().connect([this](Gtk::ListBoxRow*) {
    // The copy keeps a handler alive while it runs even if it replaces itself through setOnTap.
    if (auto tap = _onTap) tap();
  });
  setOnTap(std::move(onTap));
  _row.show_all();
  _subtitle.set_visible(!subtitle.empty());
}

bool ListTile::Row::on_focus(Gtk::DirectionType direction) {
  // When the row cannot focus, focus goes to its child so that Tab still reaches trailing buttons.
  if (get_can_focus()) return Gtk::ListBoxRow::on_focus(direction);
  Gtk::Widget* child = get_child();
  return child && child->child_focus(direction);
}

void ListTile::setTitle(const std::string& title) {
  // setLongText runs only when the label differs from what shownPart gives for this title.
  if (_title.get_text() != shownPart(title)) setLongText(_title, title);
  // The row is what takes the focus: a screen reader says its title (whole,
  // also when the label shows a part) and then the subtitle.
  _row.get_accessible()->set_name(title);
}

void ListTile::setSubtitle(const std::string& subtitle) {
  if (_subtitle.get_text() != shownPart(subtitle)) setLongText(_subtitle, subtitle);
  _subtitle.set_visible(!subtitle.empty());
  _row.get_accessible()->set_description(subtitle);
}

void ListTile::setOnTap(std::function<void()> onTap) {
  _onTap = std::move(onTap);
  _row.set_activatable(static_cast<bool>(_onTap));
  // A row that does nothing is no Tab stop; its buttons keep theirs.
  _row.set_can_focus(_onTap && !_focusOnTrailing);
}

void ListTile::leaveFocusToTrailing() {
  _focusOnTrailing = true;
  // The flag persists, so later setOnTap calls keep the row out of the focus chain.
  _row.set_can_focus(false);
}

CardWidget::CardWidget(const std::string& title) : _column(Gtk::ORIENTATION_VERTICAL, 0) {
  _frame.set_shadow_type(Gtk::SHADOW_NONE);
  _frame.get_style_context()->add_class("vorlix-card");
  _column.get_style_context()->add_class("vorlix-card-content");
  limitLines(_title);
  _title.get_style_context()->add_class("card-title");
  scaleLabel(_title, 1.1);
  _title.set_no_show_all(true);
  _column.pack_start(_title, Gtk::PACK_SHRINK);
  setTitle(title);
  _frame.add(_column);
  add(_frame);
  _frame.show();
  _column.show();
}

void CardWidget::setTitle(const std::string& title) {
  if (_title.get_text() != shownPart(title)) setLongText(_title, title);
  _title.set_visible(!title.empty() && !_titleWidget);
}

void CardWidget::setTitleWidget(Gtk::Widget& row) {
  if (_titleWidget == &row) return;
  if (_titleWidget) _column.remove(*_titleWidget);
  _titleWidget = &row;
  _column.pack_start(row, Gtk::PACK_SHRINK);
  // The title widget moves to the top, above the title label and any child.
  _column.reorder_child(row, 0);
  _title.hide();
  row.show();
}

void CardWidget::setChild(Gtk::Widget& child, bool spaced) {
  if (_child != &child) {
    if (_child) _column.remove(*_child);
    _child = &child;
    _column.pack_start(child, Gtk::PACK_SHRINK);
  }
  // The margin is judged by the label's text, not its visibility, and is set again on every call,
  // even for the same child.
  const bool hasTitle = _titleWidget || !_title.get_text().empty();
  child.set_margin_top(spaced && hasTitle ? 10 : 0);
  child.show();
}

void CardWidget::removeChild() {
  if (!_child) return;
  _column.remove(*_child);
  _child = nullptr;
}

ListTile* CardWidget::listTileTitle(const std::string& title, const std::string& subtitle,
                                    Gtk::Widget* leading, Gtk::Widget* trailing, bool isThreeLine,
                                    std::function<void()> onTap) {
  // make_managed passes ownership to the container the tile is later added to, for example through
  // setTitleWidget.
  return Gtk::make_managed<ListTile>(title, subtitle, leading, trailing, isThreeLine,
                                     std::move(onTap));
}

}  // namespace vorlix

#include "ui/event/gtk/event_row_item.h"

#include <atkmm/object.h>
#include <glibmm/markup.h>

#include "ui/event/gtk/event_widgets.h"
#include "widgets/long_text.h"
#include "widgets/read_more_text.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

constexpr const char* kGreen = "#2e7d32";

// Both counter lines in one label: rows are many, widgets are dear.
std::string countersMarkup(const EventRow& row) {
  std::string first = Glib::Markup::escape_text(row.firstLine).raw();
  if (row.firstLineBold) first = "<b>" + first + "</b>";
  if (row.firstLineGreen)
    first = std::string("<span foreground=\"") + kGreen + "\">" + first + "</span>";
  return first + "\n" + Glib::Markup::escape_text(row.secondLine).raw();
}

void setClass(Gtk::Widget& widget, const char* name, bool on) {
  auto context = widget.get_style_context();
  if (on) {
    context->add_class(name);
  } else {
    context->remove_class(name);
  }
}

}  // namespace

EventRowItem::EventRowItem(const EventRow& row)
    : _shown(row), _texts(Gtk::ORIENTATION_VERTICAL, 2) {
  event_widgets::ensureStyles();
  get_accessible()->set_name(row.title);
  set_activatable(true);
  get_style_context()->add_class("event-row");
  setClass(*this, "event-row-highlight", row.highlighted);
  _grid.set_column_spacing(16);
  _grid.set_margin_top(8);
  _grid.set_margin_bottom(8);
  _grid.set_margin_start(8);
  _grid.set_margin_end(8);

  // Titles line up whichever icon leads.
  _leadingBox.set_size_request(40, -1);
  setLeading(row.icon);
  _grid.attach(_leadingBox, 0, 0);

  _texts.set_hexpand(true);
  _texts.set_valign(Gtk::ALIGN_CENTER);
  limitLines(_title);
  setLongText(_title, row.title);
  setClass(_title, "event-bold", row.titleBold);
  _texts.pack_start(_title, Gtk::PACK_SHRINK);
  setDescription(row.shortDescription);
  _grid.attach(_texts, 1, 0);

  _counters.set_markup(countersMarkup(row));
  _counters.set_justify(Gtk::JUSTIFY_RIGHT);
  _counters.set_xalign(1);
  _counters.set_valign(Gtk::ALIGN_CENTER);
  _grid.attach(_counters, 2, 0);

  add(_grid);
  show_all();
}

void EventRowItem::update(const EventRow& row) {
  if (row == _shown) return;
  if (row.title != _shown.title) {
    setLongText(_title, row.title);
    get_accessible()->set_name(row.title);
  }
  if (row.titleBold != _shown.titleBold) setClass(_title, "event-bold", row.titleBold);
  if (row.shortDescription != _shown.shortDescription) setDescription(row.shortDescription);
  if (row.icon != _shown.icon) setLeading(row.icon);
  if (row.firstLine != _shown.firstLine || row.firstLineBold != _shown.firstLineBold ||
      row.firstLineGreen != _shown.firstLineGreen || row.secondLine != _shown.secondLine)
    _counters.set_markup(countersMarkup(row));
  if (row.highlighted != _shown.highlighted)
    setClass(*this, "event-row-highlight", row.highlighted);
  const std::string eventId = _shown.eventId;
  _shown = row;
  _shown.eventId = eventId;
}

void EventRowItem::setLeading(EventRowIcon icon) {
  Gtk::Widget* leading = nullptr;
  if (icon == EventRowIcon::check) {
    if (!_check) {
      _check.emplace();
      event_widgets::setColoredIcon(*_check, "object-select-symbolic", kGreen, 22);
      _check->get_accessible()->set_name("Zugang vorhanden");
      _check->set_valign(Gtk::ALIGN_CENTER);
    }
    leading = &*_check;
  } else {
    if (!_badge) _badge.emplace();
    event_widgets::styleBadge(*_badge, icon == EventRowIcon::badgeRed);
    leading = &*_badge;
  }
  if (_leadingBox.get_center_widget() != leading) _leadingBox.set_center_widget(*leading);
  leading->show();
}

void EventRowItem::setDescription(const std::string& text) {
  if (text.empty()) {
    if (_description) _description->hide();
    return;
  }
  if (!_description) {
    _description = Gtk::make_managed<ReadMoreText>(text);
    _texts.pack_start(*_description, Gtk::PACK_SHRINK);
  } else {
    _description->setText(text);
  }
  _description->show();
}

}  // namespace vorlix

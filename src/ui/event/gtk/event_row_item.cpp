/*
 * Wraps one EventRow in a list row. The constructor sets the highlight class, the accessible name
 * and description, and the drawn view. update later changes only what differs from _shown.
 * eventRowSpoken builds the text a screen reader hears as the row's description.
 */
#include "ui/event/gtk/event_row_item.h"

#include "utils/bounded_text.h"

#include <atkmm/object.h>

#include "ui/event/gtk/event_widgets.h"

namespace vorlix {
namespace {

// One helper both sets and clears a style class, following on.
void setClass(Gtk::Widget& widget, const char* name, bool on) {
  auto context = widget.get_style_context();
  if (on) {
    context->add_class(name);
  } else {
    context->remove_class(name);
  }
}

}  // namespace

// Any icon other than check is spoken as new. Example: a checked row with lines "3 offen" and "5
// Stimmen" and no description gives "Zugang vorhanden; 3 offen; 5 Stimmen".
std::string eventRowSpoken(const EventRow& row) {
  std::string spoken =
      row.icon == EventRowIcon::check ? EventRowItem::kAccountSpoken : EventRowItem::kNewSpoken;
  spoken += "; " + row.firstLine + "; " + row.secondLine;
  if (!row.shortDescription.empty()) spoken += "; " + row.shortDescription;
  return spoken;
}

EventRowItem::EventRowItem(const EventRow& row) : _shown(row) {
  event_widgets::ensureStyles();
  set_activatable(true);
  get_style_context()->add_class("event-row");
  setClass(*this, "event-row-highlight", row.highlighted);
  setAccessible(row);
  _view.set(row);
  add(_view);
  _view.show();
  show();
}

void EventRowItem::update(const EventRow& row) {
  if (row == _shown) return;
  if (row.highlighted != _shown.highlighted)
    setClass(*this, "event-row-highlight", row.highlighted);
  // Accessibility is reset only when the title or the spoken text changed.
  if (row.title != _shown.title || eventRowSpoken(row) != eventRowSpoken(_shown))
    setAccessible(row);
  _view.set(row);
  // The event id is restored after the copy, so onRowActivated still finds the event this row was
  // made for.
  const std::string eventId = _shown.eventId;
  _shown = row;
  _shown.eventId = eventId;
}

void EventRowItem::setAccessible(const EventRow& row) {
  auto accessible = get_accessible();
  accessible->set_name(row.title);
  accessible->set_description(eventRowSpoken(row));
  // The drawn title ends after a few lines; the whole title stays at hand.
  set_tooltip_text(row.title.size() > 60 ? boundedBodyText(row.title, 20000) : "");
}

}  // namespace vorlix

#pragma once
// One event row of the event browser: a list row holding the drawn row
// (EventRowView) for one event. The row is kept across redraws and only
// what changed is set again, so a redraw of a long list costs little and an
// opened description stays open. Screen readers hear the title as the row's
// name and the rest (account, counters, description) as its description.

#include <gtkmm/listboxrow.h>

#include <string>

#include "ui/event/event_controller.h"
#include "ui/event/gtk/event_row_view.h"

namespace vorlix {

class EventRowItem : public Gtk::ListBoxRow {
 public:
  // Said for the check of a usable account and for the "new" badge.
  static constexpr const char* kAccountSpoken = "Zugang vorhanden";
  static constexpr const char* kNewSpoken = "new";

  explicit EventRowItem(const EventRow& row);

  // Shows the row's values, setting only what differs from the shown ones.
  // The event stays the one the row was made for.
  void update(const EventRow& row);

  [[nodiscard]] const EventRow& shown() const { return _shown; }
  [[nodiscard]] const std::string& eventId() const { return _shown.eventId; }
  [[nodiscard]] EventRowView& view() { return _view; }

 private:
  void setAccessible(const EventRow& row);

  EventRow _shown;
  EventRowView _view;
};

// What the row's description tells a screen reader.
std::string eventRowSpoken(const EventRow& row);

}  // namespace vorlix

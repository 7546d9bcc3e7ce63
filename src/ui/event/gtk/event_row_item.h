#pragma once
// One event row of the event browser: the leading check or "new" badge, the
// title (bold with an account), the collapsible short description and the
// two counter lines on the right. The row is kept across redraws and only
// the parts whose values changed are set again, so a redraw of a long list
// costs little and an expanded description stays expanded.

#include <gtkmm/box.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listboxrow.h>

#include <optional>
#include <string>

#include "ui/event/event_controller.h"

namespace vorlix {

class ReadMoreText;

class EventRowItem : public Gtk::ListBoxRow {
 public:
  explicit EventRowItem(const EventRow& row);

  // Shows the row's values, setting only what differs from the shown ones.
  // The event stays the one the row was made for.
  void update(const EventRow& row);

  [[nodiscard]] const EventRow& shown() const { return _shown; }
  [[nodiscard]] const std::string& eventId() const { return _shown.eventId; }

 private:
  void setLeading(EventRowIcon icon);
  void setDescription(const std::string& text);

  EventRow _shown;
  Gtk::Grid _grid;
  Gtk::Box _leadingBox;
  // Made when first needed.
  std::optional<Gtk::Image> _check;
  std::optional<Gtk::Label> _badge;
  Gtk::Box _texts;
  Gtk::Label _title;
  ReadMoreText* _description = nullptr;
  Gtk::Label _counters;
};

}  // namespace vorlix

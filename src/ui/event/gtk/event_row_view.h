#pragma once
// What an event row shows, drawn as one widget: the leading check or "new"
// badge, the title (bold with an account), the short description cut to
// three lines with "Show more" (" Show less" once opened) and the two
// counter lines on the right. A row of labels, boxes and a button costs
// about ten widgets to create, style and lay out; a group has a thousand
// rows, so the row lays out its texts itself and keeps them for its width.
//
// The "Show more" link takes clicks through a window of its own over the
// text, so a click elsewhere still activates the row, and the view takes the
// keyboard focus while it has the link (Enter or Space toggles it).

#include <gdkmm/window.h>
#include <gtkmm/widget.h>
#include <pangomm/layout.h>

#include <string>

#include "ui/event/event_controller.h"

namespace vorlix {

class EventRowView : public Gtk::Widget {
 public:
  static constexpr const char* kShowMore = "Show more";
  static constexpr const char* kShowLess = " Show less";
  // The description shows at most this many lines until opened.
  static constexpr int kDescriptionLines = 3;

  EventRowView();
  ~EventRowView() override;

  // Shows the row's values; a new description starts collapsed.
  void set(const EventRow& row);

  [[nodiscard]] bool hasLink() const { return _hasLink; }
  [[nodiscard]] bool expanded() const { return _expanded; }
  void setExpanded(bool expanded);

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;
  void on_unrealize() override;
  void on_map() override;
  void on_unmap() override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_key_press_event(GdkEventKey* event) override;
  void on_style_updated() override;

 private:
  struct Geometry {
    int textWidth = 0;
    int titleHeight = 0;
    int descriptionHeight = 0;  // 0 without a description
    bool link = false;
    int linkWidth = 0;
    int linkHeight = 0;
    int textHeight = 0;  // title, description and link
    int contentHeight = 0;
  };

  // The layouts, made on first use and dropped when the style changes.
  void ensureLayouts() const;
  void dropLayouts();
  [[nodiscard]] int fixedWidth() const;
  // Lays the texts out at the row's width and measures them.
  [[nodiscard]] Geometry geometryFor(int width) const;
  [[nodiscard]] Gdk::Rectangle linkArea(const Geometry& geometry, int height) const;
  void placeLinkWindow();
  void updateLinkState(bool hasLink);

  EventRow _row;
  bool _expanded = false;
  bool _hasLink = false;

  mutable Glib::RefPtr<Pango::Layout> _title;
  mutable Glib::RefPtr<Pango::Layout> _description;
  mutable Glib::RefPtr<Pango::Layout> _link;
  mutable Glib::RefPtr<Pango::Layout> _counters;
  mutable Glib::RefPtr<Pango::Layout> _badge;
  // The width the title and description are laid out at, and the result.
  mutable int _laidOutWidth = -1;
  mutable Geometry _geometry;

  // The font the layouts were made with.
  std::string _font;
  Glib::RefPtr<Gdk::Window> _linkWindow;
};

}  // namespace vorlix

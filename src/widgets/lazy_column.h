#pragma once
// A column of many items inside a scrolled window that holds widgets only
// for the items in view and half a screen around it. The others take the
// height they had when last shown, or the mean height of those measured so
// far, so the scroll bar spans the whole column from the start. Scrolling
// gives the items that come into reach the widgets of those that leave it
// (or new ones), so the time of a step and the memory follow what is shown,
// not the length of the list.
//
// While the person scrolls, the item at the top of the view stays where it
// is when items above it turn out taller or shorter than estimated. The
// item holding the keyboard focus keeps its widget; Tab into an item near
// the view scrolls it in, which brings the items after it.
//
//   LazyColumn list(scroll.get_vadjustment(), 4);
//   list.setItems(options.size(), [&](size_t i) { return std::make_unique<Card>(options[i]); },
//                 [&](Gtk::Widget& card, size_t i) { return asCard(card).show(options[i]); }, 10);

#include <gtkmm/adjustment.h>
#include <gtkmm/container.h>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vorlix {

class LazyColumn : public Gtk::Container {
 public:
  using MakeItem = std::function<std::unique_ptr<Gtk::Widget>(size_t index)>;
  // Shows the item in a widget made for another item; false when it cannot
  // (the widget stays as it was and a new one is made).
  using ReuseItem = std::function<bool(Gtk::Widget& widget, size_t index)>;

  // vadjustment: of the scrolled window the column lies in, directly or
  // below other children of the scrolled content.
  LazyColumn(Glib::RefPtr<Gtk::Adjustment> vadjustment, int spacing);
  ~LazyColumn() override;

  // Replaces the items; the first `initial` get their widgets at once, so
  // the first frame shows them before the column knows where it lies.
  void setItems(size_t count, MakeItem make, ReuseItem reuse, size_t initial);

  [[nodiscard]] size_t itemCount() const { return _heights.size(); }
  // The item's widget, while it has one.
  [[nodiscard]] Gtk::Widget* widgetOf(size_t index) const;
  // How many items have a widget now.
  [[nodiscard]] size_t builtCount() const { return _built.size(); }
  // Widgets kept for reuse, unshown, at most kSpares.
  [[nodiscard]] size_t spareCount() const { return _spare.size(); }
  static constexpr size_t kSpares = 8;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;

 private:
  // The item at the top of the view and how far the view's top lies below
  // the item's top.
  struct Anchor {
    size_t index = 0;
    int offset = 0;
  };

  // Heights of the items at a width: measured for the built ones, kept from
  // the last time for the others at the committed width, else the mean.
  [[nodiscard]] std::vector<int> heightsAt(int width) const;
  [[nodiscard]] int totalHeight(const std::vector<int>& heights) const;
  // The tops of the items at the committed heights.
  void computeTops();
  // Items whose extent meets [top, bottom) in the column's coordinates.
  [[nodiscard]] std::pair<size_t, size_t> itemsBetween(int top, int bottom) const;
  // The view's extent in the column's coordinates; none before the column
  // is placed.
  [[nodiscard]] std::optional<std::pair<int, int>> viewExtent() const;
  [[nodiscard]] std::optional<Anchor> anchorAt(int viewTop) const;
  [[nodiscard]] bool holdsFocus(const Gtk::Widget& widget) const;

  void build(size_t index);
  // The item's widget becomes a spare.
  void release(size_t index);
  void destroy(std::unique_ptr<Gtk::Widget> widget);
  void onScrolled();
  void scheduleUpdate();
  // Makes the widgets of the items in reach and drops the others.
  bool update();

  Glib::RefPtr<Gtk::Adjustment> _vadjustment;
  int _spacing;
  MakeItem _make;
  ReuseItem _reuse;
  std::map<size_t, std::unique_ptr<Gtk::Widget>> _built;
  // Children that show no item: hidden, but they keep their style and
  // size requests for the next item.
  std::vector<std::unique_ptr<Gtk::Widget>> _spare;

  // Per item at the committed width: the height last measured (-1: never).
  std::vector<int> _heights;
  std::vector<int> _tops;
  int _committedWidth = -1;
  int _estimate = 0;

  std::optional<Anchor> _anchor;
  bool _settingValue = false;
  sigc::connection _scrolled;
  sigc::connection _rangeChanged;
  sigc::connection _pending;
};

}  // namespace vorlix

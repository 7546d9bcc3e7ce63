/*
 * Keeps widgets in _built, keyed by item index, and at most kSpares unused ones in _spare.
 * Adjustment signals only schedule update, a one-shot high-priority idle pass that releases items
 * out of reach and builds those coming into it. Size allocation commits heights measured at the
 * allocated width, turns them into _tops, places the built widgets, and scrolls to keep the anchor
 * item steady. heightsAt serves both size requests and computeTops, so the requested height and
 * the placement use the same estimates.
 */
#include "widgets/lazy_column.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlix {

// Range changes only schedule an update. A value change also records the anchor first, in
// onScrolled.
LazyColumn::LazyColumn(Glib::RefPtr<Gtk::Adjustment> vadjustment, int spacing)
    : _vadjustment(std::move(vadjustment)), _spacing(spacing) {
  set_has_window(false);
  set_hexpand(true);
  _scrolled =
      _vadjustment->signal_value_changed().connect(sigc::mem_fun(*this, &LazyColumn::onScrolled));
  _rangeChanged =
      _vadjustment->signal_changed().connect(sigc::mem_fun(*this, &LazyColumn::scheduleUpdate));
}

// Disconnecting first keeps scroll handlers and the idle update from running on a column being
// torn down. Each child is unparented before its unique_ptr deletes it.
LazyColumn::~LazyColumn() {
  _scrolled.disconnect();
  _rangeChanged.disconnect();
  _pending.disconnect();
  for (auto& [index, widget] : _built) widget->unparent();
  for (auto& widget : _spare) widget->unparent();
  _built.clear();
  _spare.clear();
}

// Released widgets may turn into spares, which are offered to the new reuse function. Clearing
// _tops makes viewExtent report nothing until the next allocation, so no update builds by old
// positions. make must be set: build calls it without a check.
void LazyColumn::setItems(size_t count, MakeItem make, ReuseItem reuse, size_t initial) {
  while (!_built.empty()) release(_built.begin()->first);
  _make = std::move(make);
  _reuse = std::move(reuse);
  _heights.assign(count, -1);
  _tops.clear();
  _anchor.reset();
  for (size_t index = 0; index < std::min(initial, count); ++index) build(index);
  queue_resize();
}

Gtk::Widget* LazyColumn::widgetOf(size_t index) const {
  auto it = _built.find(index);
  return it == _built.end() ? nullptr : it->second.get();
}

// Spares are tried from the back. One that reuse refuses is destroyed, not kept, so a pass never
// meets it twice. A reused spare is still parented and needs only its child visibility back.
void LazyColumn::build(size_t index) {
  while (!_spare.empty()) {
    std::unique_ptr<Gtk::Widget> widget = std::move(_spare.back());
    _spare.pop_back();
    if (_reuse && _reuse(*widget, index)) {
      widget->set_child_visible(true);
      _built.emplace(index, std::move(widget));
      return;
    }
    destroy(std::move(widget));
  }
  std::unique_ptr<Gtk::Widget> widget = _make(index);
  widget->show();
  widget->set_parent(*this);
  _built.emplace(index, std::move(widget));
}

// Once there are 8 spares, a ninth released widget is destroyed. Hiding by child visibility leaves
// the widget's own visible flag set, so reuse shows it without show().
void LazyColumn::release(size_t index) {
  auto it = _built.find(index);
  if (it == _built.end()) return;
  std::unique_ptr<Gtk::Widget> widget = std::move(it->second);
  _built.erase(it);
  if (_spare.size() >= kSpares) {
    destroy(std::move(widget));
    return;
  }
  widget->set_child_visible(false);
  _spare.push_back(std::move(widget));
}

// Unparented, then deleted with the pointer.
void LazyColumn::destroy(std::unique_ptr<Gtk::Widget> widget) { widget->unparent(); }

// Stored heights count only at the committed width; any other width starts with all unknown. Built
// widgets are always measured fresh, and a hidden one counts 0. If 40 and 60 are known, each
// unknown item is estimated at 50; with nothing measured it is 0.
std::vector<int> LazyColumn::heightsAt(int width) const {
  std::vector<int> heights(_heights.size(), -1);
  const bool committed = width == _committedWidth;
  if (committed) heights = _heights;
  for (const auto& [index, widget] : _built) {
    int minimum = 0;
    int natural = 0;
    if (widget->get_visible()) widget->get_preferred_height_for_width(width, minimum, natural);
    heights[index] = std::max(minimum, natural);
  }
  // Items never shown at this width take the mean of those measured.
  long long sum = 0;
  long long measured = 0;
  for (int height : heights) {
    if (height < 0) continue;
    sum += height;
    ++measured;
  }
  const int estimate = measured > 0 ? static_cast<int>(sum / measured) : 0;
  for (int& height : heights) {
    if (height < 0) height = estimate;
  }
  return heights;
}

int LazyColumn::totalHeight(const std::vector<int>& heights) const {
  if (heights.empty()) return 0;
  // Heights 20, 30 and 10 with spacing 4 give 60 + 2 × 4 = 68. The sum is taken in long long and
  // capped at the int maximum.
  long long total = static_cast<long long>(_spacing) * static_cast<long long>(heights.size() - 1);
  for (int height : heights) total += height;
  return static_cast<int>(std::min<long long>(total, std::numeric_limits<int>::max()));
}

Gtk::SizeRequestMode LazyColumn::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

// Only built, visible widgets count, so the width follows the items currently in reach.
void LazyColumn::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  for (const auto& [index, widget] : _built) {
    if (!widget->get_visible()) continue;
    int childMinimum = 0;
    int childNatural = 0;
    widget->get_preferred_width(childMinimum, childNatural);
    minimum = std::max(minimum, childMinimum);
    natural = std::max(natural, childNatural);
  }
}

void LazyColumn::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // Before the first allocation there is no committed width, so the natural width stands in.
  int width = _committedWidth;
  if (width <= 0) {
    int minimumWidth = 0;
    get_preferred_width_vfunc(minimumWidth, width);
  }
  get_preferred_height_for_width_vfunc(width, minimum, natural);
}

void LazyColumn::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = totalHeight(heightsAt(width));
}

void LazyColumn::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

// Heights 20, 30 and 10 with spacing 4 give tops 0, 24, 58 and a final entry 72.
void LazyColumn::computeTops() {
  const std::vector<int> heights = heightsAt(_committedWidth);
  _tops.resize(heights.size() + 1);
  int top = 0;
  for (size_t index = 0; index < heights.size(); ++index) {
    _tops[index] = top;
    top += heights[index] + _spacing;
  }
  // One past the last item: its bottom plus the spacing.
  _tops[heights.size()] = top;
}

void LazyColumn::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  const int width = allocation.get_width();
  // Heights measured at another width say little about this one.
  if (width != _committedWidth) std::fill(_heights.begin(), _heights.end(), -1);
  _committedWidth = width;
  for (const auto& [index, widget] : _built) {
    int minimum = 0;
    int natural = 0;
    if (widget->get_visible()) widget->get_preferred_height_for_width(width, minimum, natural);
    // Committing the heights before computeTops makes the tops, and so each slot below, match what
    // the widgets asked for at this width.
    _heights[index] = std::max(minimum, natural);
  }
  computeTops();
  for (const auto& [index, widget] : _built) {
    Gtk::Allocation place(allocation.get_x(), allocation.get_y() + _tops[index], width,
                          std::max(0, _tops[index + 1] - _tops[index] - _spacing));
    widget->size_allocate(place);
  }
  // Items above the view measured anew must not move what the person reads.
  if (_anchor && _anchor->index < itemCount()) {
    const double wanted = allocation.get_y() + _tops[_anchor->index] + _anchor->offset;
    // Differences under a pixel are ignored. _settingValue keeps onScrolled from re-anchoring on
    // the value set here.
    if (std::abs(wanted - _vadjustment->get_value()) >= 1) {
      _settingValue = true;
      _vadjustment->set_value(wanted);
      _settingValue = false;
    }
  }
  // New positions can change which items are in reach.
  scheduleUpdate();
}

std::optional<std::pair<int, int>> LazyColumn::viewExtent() const {
  if (_committedWidth < 0 || _tops.empty()) return std::nullopt;
  // The column and what lies between it and the scrolled content have no
  // window of their own: the allocation is in the content's coordinates.
  const int top = static_cast<int>(_vadjustment->get_value()) - get_allocation().get_y();
  // With adjustment value 500 and the column at y 120, the view's top is at 380. A page of 600
  // makes the extent (380, 980).
  return std::pair{top, top + static_cast<int>(_vadjustment->get_page_size())};
}

std::pair<size_t, size_t> LazyColumn::itemsBetween(int top, int bottom) const {
  const size_t count = itemCount();
  if (_tops.size() != count + 1 || count == 0) return {0, 0};
  // The first item whose bottom (the next top, less the spacing) lies below `top`.
  auto first = std::upper_bound(_tops.begin() + 1, _tops.end(), top + _spacing);
  // The first item whose top lies at or below `bottom`.
  auto end = std::lower_bound(_tops.begin(), _tops.end() - 1, bottom);
  const auto begin = static_cast<size_t>(first - 1 - _tops.begin());
  const auto stop = static_cast<size_t>(end - _tops.begin());
  // Raising the end to the beginning keeps an empty range from running backwards.
  return {begin, std::max(begin, stop)};
}

std::optional<LazyColumn::Anchor> LazyColumn::anchorAt(int viewTop) const {
  // While the column's top is in view, what lies above it holds the view.
  if (viewTop <= 0) return std::nullopt;
  // A top that falls in the spacing between two items meets no item, so no anchor is taken there.
  auto [first, end] = itemsBetween(viewTop, viewTop + 1);
  if (first >= end) return std::nullopt;
  return Anchor{first, viewTop - _tops[first]};
}

bool LazyColumn::holdsFocus(const Gtk::Widget& widget) const {
  const auto* top = dynamic_cast<const Gtk::Window*>(get_toplevel());
  if (!top) return false;
  const Gtk::Widget* focus = top->get_focus();
  // Focus on the widget or inside it keeps the item built, so leaving reach never takes the focus
  // away.
  return focus && (focus == &widget || focus->is_ancestor(const_cast<Gtk::Widget&>(widget)));
}

void LazyColumn::onScrolled() {
  if (!_settingValue) {
    if (auto extent = viewExtent()) _anchor = anchorAt(extent->first);
  }
  scheduleUpdate();
}

void LazyColumn::scheduleUpdate() {
  // Before GTK lays out and draws: the items scrolled into reach are in the
  // same frame.
  if (!_pending.connected()) {
    _pending = Glib::signal_idle().connect(sigc::mem_fun(*this, &LazyColumn::update),
                                           Glib::PRIORITY_HIGH_IDLE);
  }
}

// The margin is half a page, at least 100: a page of 600 reaches 300 beyond both edges. Returning
// false ends the idle source after one pass.
bool LazyColumn::update() {
  const auto extent = viewExtent();
  if (!extent || !_make) return false;
  const int margin = std::max(100, static_cast<int>(_vadjustment->get_page_size() / 2));
  const auto [first, end] = itemsBetween(extent->first - margin, extent->second + margin);
  bool changed = false;
  std::vector<size_t> leaving;
  // Indices are collected first because release erases from _built.
  for (const auto& [index, widget] : _built) {
    if ((index < first || index >= end) && !holdsFocus(*widget)) leaving.push_back(index);
  }
  for (size_t index : leaving) release(index);
  // A release alone changes the children, so the layout is redone then too.
  changed = !leaving.empty();
  for (size_t index = first; index < end; ++index) {
    if (_built.count(index)) continue;
    build(index);
    changed = true;
  }
  if (changed) queue_resize();
  return false;
}

void LazyColumn::forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) {
  // The callback may take a child out.
  std::vector<Gtk::Widget*> children;
  children.reserve(_built.size() + _spare.size());
  for (const auto& [index, widget] : _built) children.push_back(widget.get());
  // Spares are the column's own business: not in the focus chain nor read
  // by screen readers, but realized, styled and destroyed with the column.
  if (includeInternals) {
    for (const auto& widget : _spare) children.push_back(widget.get());
  }
  for (Gtk::Widget* child : children) callback(child->gobj(), data);
}

// A removed child is deleted, whether it was built or spare. A child the column does not hold is
// left alone.
void LazyColumn::on_remove(Gtk::Widget* child) {
  // The caller keeps nothing of it: the column made it.
  for (auto it = _built.begin(); it != _built.end(); ++it) {
    if (it->second.get() != child) continue;
    std::unique_ptr<Gtk::Widget> widget = std::move(it->second);
    _built.erase(it);
    destroy(std::move(widget));
    return;
  }
  for (auto it = _spare.begin(); it != _spare.end(); ++it) {
    if (it->get() != child) continue;
    std::unique_ptr<Gtk::Widget> widget = std::move(*it);
    _spare.erase(it);
    destroy(std::move(widget));
    return;
  }
}

// No child type is offered, so generic container code cannot add children. Only build makes them.
GType LazyColumn::child_type_vfunc() const { return G_TYPE_NONE; }

}  // namespace vorlix

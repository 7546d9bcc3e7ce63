/*
 * Centres the single child of a Gtk::Bin in a width derived from the available one: the share (0.8
 * by default) of it, capped at the maximum (1700), but never narrower than the child's minimum
 * while that fits. childWidthFor holds this rule, and both the height-for-width request and the
 * allocation use it, so the height asked for matches the width the child later gets. For example,
 * at 1000 pixels available the width is 800, placed 100 pixels in from the left. At 2500 pixels it
 * is capped at 1700.
 */
#include "widgets/centered_width.h"

#include <algorithm>

namespace vorlix {

CenteredWidth::CenteredWidth(double share, int maxWidth) : _share(share), _maxWidth(maxWidth) {
  set_has_window(false);
  set_hexpand(true);
}

// With available 1000 and share 0.8 the width is 800. If the child needs at least 900, it gets
// 900. If it needs 1200, it gets 1000, since the minimum is capped at what is available. Negative
// results are raised to 0.
int CenteredWidth::childWidthFor(int available) const {
  int width = std::min(static_cast<int>(available * _share), _maxWidth);
  if (const Gtk::Widget* child = get_child(); child && child->get_visible()) {
    int minimum = 0, natural = 0;
    child->get_preferred_width(minimum, natural);
    width = std::max(width, std::min(minimum, available));
  }
  return std::max(width, 0);
}

// Height depends on width here because the child's width is narrowed before its height is
// measured.
Gtk::SizeRequestMode CenteredWidth::get_request_mode_vfunc() const {
  return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH;
}

// The request passes on the child's own widths rather than the share, so a parent never hands this
// widget less than the child needs. Natural is raised to at least minimum.
void CenteredWidth::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child(); child && child->get_visible()) {
    child->get_preferred_width(minimum, natural);
    natural = std::max(natural, minimum);
  }
}

void CenteredWidth::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child(); child && child->get_visible()) {
    child->get_preferred_height(minimum, natural);
  }
}

void CenteredWidth::get_preferred_height_for_width_vfunc(int width, int& minimum,
                                                         int& natural) const {
  minimum = natural = 0;
  if (const Gtk::Widget* child = get_child(); child && child->get_visible()) {
    // The child is measured at the width it will actually get, not the full width, so wrapped text
    // gets its real height.
    child->get_preferred_height_for_width(childWidthFor(width), minimum, natural);
  }
}

void CenteredWidth::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void CenteredWidth::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  Gtk::Widget* child = get_child();
  if (!child || !child->get_visible()) return;
  // The child keeps the full height and is centred horizontally: the left gap is half of what
  // remains.
  const int width = childWidthFor(allocation.get_width());
  Gtk::Allocation inner(allocation.get_x() + (allocation.get_width() - width) / 2,
                        allocation.get_y(), width, allocation.get_height());
  child->size_allocate(inner);
}

}  // namespace vorlix

/*
 * Packs the child to fill this box and, after each layout of the child, reports its size to the
 * callback when the width or height changed.
 */
#include "widgets/measure_size.h"

namespace vorlix {

MeasureSize::MeasureSize(Gtk::Widget& child, OnChange onChange) : _onChange(std::move(onChange)) {
  pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  child.signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
    if (allocation.get_width() == _width && allocation.get_height() == _height) return;
    _width = allocation.get_width();
    _height = allocation.get_height();
    if (auto report = _onChange) report(_width, _height);
  });
}

}  // namespace vorlix

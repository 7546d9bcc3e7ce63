#pragma once
// Taking away widgets made with Gtk::make_managed. A container deletes its
// managed children only when it is destroyed itself: one removed with
// remove() stays alive, unowned, so a page that rebuilds its rows would
// keep every row it ever showed. These remove the widget and delete it.

#include <gtkmm/container.h>

namespace vorlix {

inline void discardChild(Gtk::Container& container, Gtk::Widget& child) {
  container.remove(child);
  delete &child;
}

// Every child of the container; each must be a managed (heap) widget.
inline void discardChildren(Gtk::Container& container) {
  for (Gtk::Widget* child : container.get_children()) discardChild(container, *child);
}

}  // namespace vorlix

#include "ui/gtk/screen_focus.h"

#include <glibmm/main.h>

namespace vorlix {

void WeakWidget::reset(Gtk::Widget* widget) {
  GtkWidget* raw = widget ? widget->gobj() : nullptr;
  if (raw == _widget) return;
  if (_widget) g_object_remove_weak_pointer(G_OBJECT(_widget), reinterpret_cast<gpointer*>(&_widget));
  _widget = raw;
  if (_widget) g_object_add_weak_pointer(G_OBJECT(_widget), reinterpret_cast<gpointer*>(&_widget));
}

Gtk::Widget* WeakWidget::get() const { return _widget ? Glib::wrap(_widget) : nullptr; }

ScreenFocus::ScreenFocus(std::function<Gtk::Widget*()> top, std::function<Gtk::Window*()> toplevel,
                         Gtk::Widget& fallback)
    : _top(std::move(top)), _toplevel(std::move(toplevel)), _fallback(fallback) {}

ScreenFocus::~ScreenFocus() {
  _setFocus.disconnect();
  _idle.disconnect();
}

void ScreenFocus::watch(Gtk::Window& window) {
  if (_watched == &window) return;
  _setFocus.disconnect();
  _watched = &window;
  // A focused widget that is destroyed or hidden leaves the window without
  // a focus: the next Tab would start from nowhere and nothing is spoken.
  _setFocus = window.signal_set_focus().connect([this](Gtk::Widget* focus) {
    if (!focus) placeSoon();
  });
}

Gtk::Widget* ScreenFocus::focusInside(Gtk::Widget& page) const {
  Gtk::Window* window = _toplevel();
  Gtk::Widget* focus = window ? window->get_focus() : nullptr;
  if (focus && (focus == &page || focus->is_ancestor(page))) return focus;
  return nullptr;
}

void ScreenFocus::placeSoon(Gtk::Widget* preferred) {
  if (preferred) _preferred.reset(preferred);
  if (_idle.connected()) return;
  // After the new page is laid out and mapped: only then can it take the
  // focus.
  _idle = Glib::signal_idle().connect([this] {
    place();
    return false;
  });
}

void ScreenFocus::place() {
  Gtk::Widget* page = _top();
  Gtk::Window* window = _toplevel();
  if (!page || !window) return;
  Gtk::Widget* back = _preferred.get();
  _preferred.reset();
  if (focusInside(*page)) return;
  if (back) {
    if (back && back->is_ancestor(*page) && back->get_mapped() && back->is_sensitive() &&
        back->get_can_focus()) {
      back->grab_focus();
      return;
    }
  }
  window->unset_focus();
  if (!page->child_focus(Gtk::DIR_TAB_FORWARD)) _fallback.grab_focus();
}

}  // namespace vorlix

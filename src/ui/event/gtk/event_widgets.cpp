#include "ui/event/gtk/event_widgets.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>

namespace vorlix::event_widgets {

void addCss(Gtk::Widget& widget, const std::string& css) {
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(css);
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

Gtk::Label* newBadge(bool red) {
  auto* badge = Gtk::make_managed<Gtk::Label>("new");
  addCss(*badge, std::string("label { color: white; font-weight: bold; font-size: 9pt;"
                             " border-radius: 8px; padding: 1px 6px; background-color: ") +
                     (red ? "#d32f2f" : "#bdbdbd") + "; }");
  badge->set_valign(Gtk::ALIGN_CENTER);
  return badge;
}

void setColoredIcon(Gtk::Image& image, const std::string& iconName, const std::string& color,
                    int size) {
  if (color.empty()) {
    image.set_from_icon_name(iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    image.set_pixel_size(size);
    return;
  }
  auto theme = Gtk::IconTheme::get_default();
  Gtk::IconInfo info = theme->lookup_icon(iconName, size, Gtk::ICON_LOOKUP_FORCE_SIZE);
  if (!info) {
    image.set_from_icon_name(iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    return;
  }
  bool symbolic = false;
  Gdk::RGBA rgba(color);
  image.set(info.load_symbolic(rgba, rgba, rgba, rgba, symbolic));
}

}  // namespace vorlix::event_widgets

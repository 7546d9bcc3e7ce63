/*
 * Supplies the look shared by the event screens: a CSS provider added to the default screen, a
 * "new" badge label styled through classes, and symbolic icons recoloured and cached for the whole
 * process. styleBadge calls ensureStyles itself, so a badge made before any other setup still
 * finds its classes.
 */
#include "ui/event/gtk/event_widgets.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/icontheme.h>
#include <gtkmm/stylecontext.h>

#include <map>
#include <tuple>

namespace vorlix::event_widgets {
namespace {

constexpr const char* kStyles = R"(
.event-row { border-bottom: 1px solid #e0e0e0; }
.event-row-highlight { background-color: #F2F2F2; }
.event-bold { font-weight: bold; }
.event-count-new { color: #2e7d32; }
.event-badge { color: white; font-weight: bold; font-size: 9pt; border-radius: 8px;
               padding: 1px 6px; background-color: #bdbdbd; }
.event-badge.red { background-color: #d32f2f; }
)";

}  // namespace

void ensureStyles() {
  // Set only after the provider is added, so a call made before a default screen exists returns
  // early and a later call tries again.
  static bool added = false;
  if (added) return;
  auto screen = Gdk::Screen::get_default();
  if (!screen) return;
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(kStyles);
  Gtk::StyleContext::add_provider_for_screen(screen, provider,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  added = true;
}

Gtk::Label* newBadge(bool red) {
  auto* badge = Gtk::make_managed<Gtk::Label>();
  styleBadge(*badge, red);
  return badge;
}

void styleBadge(Gtk::Label& badge, bool red) {
  ensureStyles();
  badge.set_text("new");
  auto context = badge.get_style_context();
  context->add_class("event-badge");
  if (red) {
    context->add_class("red");
  } else {
    // Removing "red" lets one label switch back to grey when it is reused for another row.
    context->remove_class("red");
  }
  badge.set_valign(Gtk::ALIGN_CENTER);
}

Glib::RefPtr<Gdk::Pixbuf> coloredIcon(const std::string& iconName, const std::string& color,
                                      int size) {
  // Keyed by name, colour and size; a failed lookup stores an empty pointer too, so a missing icon
  // is not looked up again.
  static std::map<std::tuple<std::string, std::string, int>, Glib::RefPtr<Gdk::Pixbuf>> made;
  auto key = std::make_tuple(iconName, color, size);
  if (auto found = made.find(key); found != made.end()) return found->second;
  Glib::RefPtr<Gdk::Pixbuf> pixbuf;
  auto theme = Gtk::IconTheme::get_default();
  if (Gtk::IconInfo info = theme->lookup_icon(iconName, size, Gtk::ICON_LOOKUP_FORCE_SIZE)) {
    bool symbolic = false;
    Gdk::RGBA rgba(color);
    // The one colour is passed for foreground, success, warning and error, so every part of the
    // symbolic icon takes it.
    pixbuf = info.load_symbolic(rgba, rgba, rgba, rgba, symbolic);
  }
  made[key] = pixbuf;
  return pixbuf;
}

void setColoredIcon(Gtk::Image& image, const std::string& iconName, const std::string& color,
                    int size) {
  if (auto pixbuf = coloredIcon(iconName, color, size)) {
    image.set(pixbuf);
  } else {
    image.set_from_icon_name(iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
  }
}

}  // namespace vorlix::event_widgets

#pragma once
// Small pieces that both event screens draw: their style classes, the "new"
// badge of an event without a usable account and coloured icons.

#include <gdkmm/pixbuf.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>

namespace vorlix::event_widgets {

// Adds the style classes of the event screens to the screen, once:
// "event-row" (a thin line below), "event-row-highlight", "event-bold", "event-count-new",
// "event-badge" (with "red").
void ensureStyles();

// A small "new" badge, red or light grey (managed).
Gtk::Label* newBadge(bool red);
// Makes the label such a badge, or switches its colour.
void styleBadge(Gtk::Label& badge, bool red);
// A symbolic icon in the colour given ("#rrggbb"), made once per name,
// colour and size.
Glib::RefPtr<Gdk::Pixbuf> coloredIcon(const std::string& iconName, const std::string& color,
                                      int size = 20);
void setColoredIcon(Gtk::Image& image, const std::string& iconName, const std::string& color,
                    int size = 20);

}  // namespace vorlix::event_widgets

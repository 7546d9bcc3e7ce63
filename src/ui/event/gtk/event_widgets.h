#pragma once
// Small pieces that both event screens draw: colours set on one widget,
// the "new" badge of an event without a usable account and coloured icons.

#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <string>

namespace vorlix::event_widgets {

// Adds a style for this one widget (its own provider, the shared sheet
// stays as it is).
void addCss(Gtk::Widget& widget, const std::string& css);

// A small "new" badge, red or light grey.
Gtk::Label* newBadge(bool red);
// A symbolic icon in the colour given ("" keeps the theme's colour).
void setColoredIcon(Gtk::Image& image, const std::string& iconName, const std::string& color,
                    int size = 20);

}  // namespace vorlix::event_widgets

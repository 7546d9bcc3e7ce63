/*
 * Puts one CSS provider on the default screen at application priority, with the style classes used
 * by the option cards, the voting list rows, the voted check and the vote pop-up. The
 * function-local static runs the lambda only on the first call, so every page can call this from
 * its constructor without adding the provider again.
 */
#include "ui/voting/gtk/ballot_style.h"

#include <gdkmm/screen.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace vorlix {

void installBallotStyle() {
  static const bool installed = [] {
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(
        ".vorlix-option-card { background-color: #F2F2F2; border-radius: 6px; }\n"
        ".vorlix-voting-row { background-color: rgba(0,0,0,0.03); }\n"
        ".vorlix-voting-row-last { background-color: #F2F2F2; }\n"
        ".vorlix-placeholder { background-color: cyan; }\n"
        ".vorlix-popup-background { background-color: rgba(0,0,0,0.7); }\n"
        ".vorlix-popup-title { color: white; font-size: 20px; }\n"
        ".vorlix-popup-heading { color: white; font-weight: bold; font-size: 30px; }\n"
        "#open-voting .list-tile-title { font-weight: bold; }\n"
        ".vorlix-voted { color: #4CAF50; }\n");
    // Application priority places these rules above the theme's defaults.
    Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), provider,
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return true;
  }();
  (void)installed;
}

}  // namespace vorlix

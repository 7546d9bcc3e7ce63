/*
 * Builds the title bar of a screen: a logo on the start page or a back button elsewhere, then an
 * ellipsized one-line title that expands, then a box at the right end for actions. setTitle only
 * replaces the label text when the shown part differs.
 */
#include "widgets/my_app_bar.h"

#include <atkmm/object.h>
#include <gdkmm/pixbuf.h>

#include "embed/assets.h"
#include "utils/log.h"
#include "widgets/long_text.h"

namespace vorlix {

MyAppBar::MyAppBar(const std::string& title, bool isStartPage, std::function<void()> onBack)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4),
      _actions(Gtk::ORIENTATION_HORIZONTAL, 2),
      _onBack(std::move(onBack)) {
  get_style_context()->add_class("app-bar");
  set_size_request(-1, kHeight);
  if (isStartPage) {
    try {
      const auto path = Assets::path("images/logo_app.png");
      // The logo is scaled to fit 32 by 32 pixels (56 minus 24), keeping its aspect ratio; the
      // 12-pixel margins on each side bring it back to the bar's 56.
      _logo.set(Gdk::Pixbuf::create_from_file(path.string(), kHeight - 24, kHeight - 24, true));
    } catch (const Glib::Error& e) {
      Log::w("MyAppBar", "logo not loaded: " + std::string(e.what()));
    }
    _logo.set_margin_start(12);
    _logo.set_margin_end(12);
    _logo.set_margin_top(12);
    _logo.set_margin_bottom(12);
    pack_start(_logo, Gtk::PACK_SHRINK);
  } else {
    _back.set_image_from_icon_name("go-previous-symbolic", Gtk::ICON_SIZE_BUTTON);
    _back.set_relief(Gtk::RELIEF_NONE);
    _back.set_valign(Gtk::ALIGN_CENTER);
    _back.set_margin_start(6);
    _back.set_tooltip_text("Zurück");
    _back.get_accessible()->set_name("Zurück");
    _back.get_style_context()->add_class("app-bar-back");
    // onBack is copied before it is called, so the callback may replace it while it runs.
    _back.signal_clicked().connect([this] {
      if (auto onBack = _onBack) onBack();
    });
    pack_start(_back, Gtk::PACK_SHRINK);
  }
  _title.set_text(shownPart(title));
  _title.set_xalign(0);
  _title.set_ellipsize(Pango::ELLIPSIZE_END);
  _title.set_margin_start(isStartPage ? 0 : 8);
  _title.get_style_context()->add_class("app-bar-title");
  pack_start(_title, Gtk::PACK_EXPAND_WIDGET);
  _actions.set_valign(Gtk::ALIGN_CENTER);
  _actions.set_margin_end(8);
  pack_end(_actions, Gtk::PACK_SHRINK);
}

void MyAppBar::setTitle(const std::string& title) {
  // Ellipsized to one line: the shown part is enough, however long the title.
  if (_title.get_text() != shownPart(title)) _title.set_text(shownPart(title));
}

void MyAppBar::addAction(Gtk::Widget& action) { _actions.pack_start(action, Gtk::PACK_SHRINK); }

}  // namespace vorlix

/*
 * Builds the information page's widgets once in the constructor and, on each redraw, refills only
 * the row box from the controller's two row lists. The registration at load time ties InfoPage to
 * InfoPageController in the page registry. The tint of the check icons comes from one CSS provider
 * that every row shares.
 */
#include "ui/info/gtk/info_page.h"

#include <gtkmm/cssprovider.h>

#include "ui/gtk/page_registry.h"
#include "widgets/discard_children.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered = registerScreen<InfoPage, InfoPageController>();

Glib::RefPtr<Gtk::CssProvider> greenCheck() {
  // The provider is created on first use and then reused, so each redraw attaches the same object
  // instead of parsing the CSS again.
  static Glib::RefPtr<Gtk::CssProvider> css = [] {
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data("image { color: #2e7d32; }");
    return provider;
  }();
  return css;
}

}  // namespace

InfoPage::InfoPage(std::shared_ptr<InfoPageController> controller)
    : Page(std::move(controller)),
      _appBar(InfoPageController::kTitle, false, [this] { goBack(); }),
      _body("info"),
      _rows(Gtk::ORIENTATION_VERTICAL, 4) {
  pack_start(_appBar, Gtk::PACK_SHRINK);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  _body.content().set_margin_top(20);
  _body.content().set_margin_bottom(20);
  auto* info = Gtk::make_managed<Gtk::Image>();
  info->set_from_icon_name("dialog-information-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _card.setTitleWidget(*CardWidget::listTileTitle("Client Info", "", info));
  _card.setChild(_rows);
  _body.content().pack_start(_card, Gtk::PACK_SHRINK);
  show_all_children();
}

void InfoPage::redraw() {
  auto* c = controllerAs<InfoPageController>();
  if (!c) return;
  // The old rows are removed first, so repeated redraws do not stack duplicate rows.
  discardChildren(_rows);
  for (const std::string& flag : c->platformRows()) {
    auto* check = Gtk::make_managed<Gtk::Image>();
    check->set_from_icon_name("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
    check->get_style_context()->add_provider(greenCheck(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    auto* row = new ListTile(flag, "", nullptr, check);
    _rows.pack_start(*row, Gtk::PACK_SHRINK);
  }
  for (const auto& [title, value] : c->packageRows()) {
    auto* row = new ListTile(title, value);
    _rows.pack_start(*row, Gtk::PACK_SHRINK);
  }
  _rows.show_all();
}

}  // namespace vorlix

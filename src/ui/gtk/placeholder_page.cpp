/*
 * Supplies a minimal home screen: a controller that only answers its route, and a page showing the
 * application logo, when present, above the title, centered in the window.
 */
#include "ui/gtk/placeholder_page.h"

#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "embed/assets.h"
#include "main/my_app.h"
#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

class PlaceholderController : public ScreenController {
 public:
  [[nodiscard]] std::string_view route() const override { return "placeholder"; }
};

class PlaceholderPage : public Page {
 public:
  explicit PlaceholderPage(std::shared_ptr<ScreenController> controller)
      : Page(std::move(controller)), _title(MyApp::kTitle) {
    set_spacing(16);
    set_valign(Gtk::ALIGN_CENTER);
    set_halign(Gtk::ALIGN_CENTER);
    const auto logo = Assets::path("images/logo_app.png");
    // A missing logo file leaves the image out; the title still shows.
    if (std::filesystem::exists(logo)) {
      _logo.set(logo.string());
      pack_start(_logo, Gtk::PACK_SHRINK);
    }
    _title.get_style_context()->add_class("title-1");
    pack_start(_title, Gtk::PACK_SHRINK);
  }
  // Nothing to draw, as the page's content is fixed when it is built.
  void redraw() override {}

 private:
  Gtk::Image _logo;
  Gtk::Label _title;
};

[[maybe_unused]] const bool registered =
    PageRegistry::addPage<PlaceholderPage, ScreenController>("placeholder");

}  // namespace

// Each call makes a new controller.
std::shared_ptr<ScreenController> makePlaceholderHome() {
  return std::make_shared<PlaceholderController>();
}

}  // namespace vorlix

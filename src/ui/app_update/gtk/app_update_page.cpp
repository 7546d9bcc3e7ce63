/*
 * Builds the GTK update screen from captioned rows whose values become clickable links, and fills
 * them from an AppUpdateController. The page packs a fixed column of five rows, three separators
 * and a check button. redraw copies the controller's package name, installed revision, app
 * directory, available revision and URL into the rows. A clicked link goes from its row to the
 * page's openLink, which launches it in the controller's window. The button runs the controller's
 * check with the revision it reports.
 */
#include "ui/app_update/gtk/app_update_page.h"

#include <glibmm/markup.h>

#include "ui/files/launch_url.h"
#include "ui/gtk/page_registry.h"
#include "ui/window.h"
#include "utils/log.h"
#include "widgets/label_links.h"
#include "widgets/selectable_text.h"

namespace vorlix {
namespace {

constexpr const char* kNotSet = "Not set";

// Called during static initialisation of this file; the bool exists only so the call has a place
// to run.
[[maybe_unused]] const bool registered = registerScreen<AppUpdatePage, AppUpdateController>();

}  // namespace

LinkedValueRow::LinkedValueRow(const std::string& caption,
                               std::function<void(const std::string&)> onLink)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2), _onLink(std::move(onLink)) {
  set_margin_bottom(20);
  _caption.set_text(caption);
  _caption.set_xalign(0);
  _caption.get_style_context()->add_class("text-label-caption");
  _value.set_xalign(0);
  _value.set_line_wrap(true);
  _value.set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  makeSelectableText(_value);
  _value.get_style_context()->add_class("text-label-value");
  // Connected with after=false so it runs before GTK's default handler; returning true marks the
  // link as handled, so the default URI opening does not also run.
  _value.signal_activate_link().connect(
      [this](const Glib::ustring& uri) {
        if (_onLink) _onLink(uri);
        return true;
      },
      false);
  pack_start(_caption, Gtk::PACK_SHRINK);
  pack_start(_value, Gtk::PACK_SHRINK);
  // Fills the label with the placeholder at once, so the row is never blank and later calls can
  // use the early return in setValue.
  setValue("");
}

void LinkedValueRow::setValue(const std::string& value) {
  const std::string shown = value.empty() ? kNotSet : value;
  // Skips rebuilding when the same text is already in the label; shown is never empty, so the
  // first call always differs from the initial _shown.
  if (shown == _shown && !_value.get_label().empty()) return;
  _shown = shown;
  std::string markup;
  bool hasLink = false;
  // splitLinks yields text pieces, with a url only on links; both text and url are escaped, so a
  // value holding '<' or '&' shows literally instead of breaking set_markup.
  for (const auto& part : AppUpdateController::splitLinks(shown)) {
    hasLink = hasLink || !part.url.empty();
    const std::string text = Glib::Markup::escape_text(part.text);
    if (part.url.empty()) {
      markup += text;
    } else {
      markup +=
          "<a href=\"" + std::string(Glib::Markup::escape_text(part.url)) + "\">" + text + "</a>";
    }
  }
  _value.set_markup(markup);
  // A value with a link is a Tab stop for the link; a plain one is not.
  _value.set_can_focus(hasLink);
  nameLabelLinks(_value);
}

AppUpdatePage::AppUpdatePage(std::shared_ptr<AppUpdateController> controller)
    : Page(std::move(controller)),
      _appBar(AppUpdateController::kTitle, false, [this] { goBack(); }),
      _body("app_update"),
      _packageName("Package name", [this](const std::string& url) { openLink(url); }),
      _installed("Installed App Rev", [this](const std::string& url) { openLink(url); }),
      _appDirectory("App Directory", [this](const std::string& url) { openLink(url); }),
      _available("Available App Rev", [this](const std::string& url) { openLink(url); }),
      _appUrl("Available App URL", [this](const std::string& url) { openLink(url); }),
      _check("Check for updates") {
  pack_start(_appBar, Gtk::PACK_SHRINK);
  pack_start(_body, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Box& column = _body.content();
  column.set_margin_start(20);
  column.set_margin_end(20);
  column.set_margin_top(20);
  column.set_margin_bottom(20);
  // The list order is the on-screen order from top to bottom; the separators packed here get their
  // margins in the next loop.
  for (Gtk::Widget* row : std::initializer_list<Gtk::Widget*>{
           &_packageName, &_installed, &_appDirectory, &_divider1, &_available, &_appUrl,
           &_divider2, &_check, &_divider3}) {
    column.pack_start(*row, Gtk::PACK_SHRINK);
  }
  for (Gtk::Separator* divider : {&_divider1, &_divider2, &_divider3}) {
    divider->set_margin_top(10);
    divider->set_margin_bottom(10);
  }
  _check.setOnPressed([this] {
    // If controllerAs returns null the press does nothing.
    if (auto* c = controllerAs<AppUpdateController>()) c->run(c->getAppRev());
  });
  show_all_children();
}

void AppUpdatePage::openLink(const std::string& url) {
  auto* c = controllerAs<AppUpdateController>();
  // Without a controller or a window there is nothing to launch from, so the click is dropped; a
  // failed launch is only logged.
  if (!c || !c->window()) return;
  if (auto error = launchURL(*c->window(), url)) Log::w("AppUpdatePage", *error);
}

// Each setValue skips unchanged text, so redraw can run often without rebuilding the labels.
void AppUpdatePage::redraw() {
  auto* c = controllerAs<AppUpdateController>();
  if (!c) return;
  _packageName.setValue(c->packageInfo.packageName);
  _installed.setValue(c->packageInfo.version);
  _appDirectory.setValue(c->appDirectory);
  _available.setValue(c->availableRevision());
  _appUrl.setValue(c->appUrl());
}

}  // namespace vorlix

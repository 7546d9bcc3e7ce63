#include "main/gtk/my_app.h"

#include <glibmm/main.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>
#include <unicode/locid.h>

#include <clocale>

#include "embed/assets.h"
#include "embed/plugin_registry.h"
#include "main/ui_locale.h"
#include "ui/gtk/app_window.h"
#include "ui/home/index_controller.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "MyApp";

void applyTheme() {
  auto settings = Gtk::Settings::get_default();
  if (!settings) return;
  // One light theme, in Roboto. Each change reloads the theme, so only what
  // differs is set.
  if (settings->property_gtk_application_prefer_dark_theme())
    settings->property_gtk_application_prefer_dark_theme() = false;
  const Glib::ustring theme = settings->property_gtk_theme_name();
  if (theme.empty() || theme.lowercase().find("dark") != Glib::ustring::npos)
    settings->property_gtk_theme_name() = "Adwaita";
  if (settings->property_gtk_font_name().get_value() != "Roboto 11")
    settings->property_gtk_font_name() = "Roboto 11";
}

void loadStyleSheet() {
  const std::filesystem::path file = Assets::path("style.css");
  if (!std::filesystem::exists(file)) {
    Log::w(kTag, "no style sheet at " + file.string());
    return;
  }
  auto css = Gtk::CssProvider::create();
  css->signal_parsing_error().connect(
      [](const Glib::RefPtr<const Gtk::CssSection>& section, const Glib::Error& error) {
        Log::w(kTag, "style.css line " + std::to_string(section->get_start_line() + 1) + ": " +
                         std::string(error.what()));
      });
  try {
    css->load_from_path(file.string());
  } catch (const Glib::Error& error) {
    Log::e(kTag, "style sheet: " + std::string(error.what()));
    return;
  }
  Gtk::StyleContext::add_provider_for_screen(Gdk::Screen::get_default(), css,
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// The plug-ins are registered after the view was made; ask them then, and
// only when it is logged: the answer changes nothing in the light theme.
void logSystemColourScheme() {
  if (!Log::debugEnabled()) return;
  Glib::signal_idle().connect_once([] {
    PluginResult scheme = invokePlugin("dynamic_color", "getColorScheme");
    if (scheme.ok && scheme.value &&
        g_variant_is_of_type(scheme.value.get(), G_VARIANT_TYPE("(s)"))) {
      const gchar* name = nullptr;
      g_variant_get(scheme.value.get(), "(&s)", &name);
      Log::d(kTag, std::string("system colour scheme: ") + name + "; shown in the light theme");
    }
  });
}

}  // namespace

void MyApp::applyLocale() {
  const UiLocale locale = UiLocale::forDesktop();
  // The toolkit's own texts come from its message catalogues, which follow
  // LANGUAGE before the locale.
  g_setenv("LANGUAGE", locale.messagesLanguage, TRUE);
  bool chosen = false;
  for (const char* name : locale.candidates) {
    if (std::setlocale(LC_ALL, name)) {
      chosen = true;
      break;
    }
  }
  if (!chosen) std::setlocale(LC_ALL, "C.UTF-8");
  // Numbers in texts, files and messages are always written with a point.
  std::setlocale(LC_NUMERIC, "C");
  // The program's own texts and formats are German on every desktop.
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale("de", "DE"), status);
}

void MyApp::run(AppWindow& window) {
  g_set_application_name(kTitle);
  applyTheme();
  loadStyleSheet();
  logSystemColourScheme();
  window.showRoot(IndexController::create());
}

}  // namespace vorlix

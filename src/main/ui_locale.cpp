/*
 * Chooses the language for the toolkit's messages and the LC_ALL locales to try, German or
 * English, from the desktop's preferred language names, with C.UTF-8 as the last candidate either
 * way.
 */
#include "main/ui_locale.h"

#include <glib.h>

#include <string_view>

namespace vorlix {
namespace {

// "de", "de_AT", "de_DE.UTF-8", "de@euro"; not "dsb" or "deu".
bool isGerman(std::string_view name) {
  return name.starts_with("de") &&
         (name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@');
}

}  // namespace

UiLocale UiLocale::forLanguages(const std::vector<std::string>& names) {
  UiLocale locale;
  // Only the first name counts; an empty list gives English.
  locale.german = !names.empty() && isGerman(names.front());
  if (locale.german) {
    locale.messagesLanguage = "de_DE:de";
    locale.candidates = {"de_DE.UTF-8", "C.UTF-8"};
  } else {
    locale.messagesLanguage = "en_US:en";
    locale.candidates = {"en_US.UTF-8", "C.UTF-8"};
  }
  return locale;
}

UiLocale UiLocale::forDesktop() {
  std::vector<std::string> names;
  // The list from GLib ends with a null pointer.
  for (const gchar* const* name = g_get_language_names_with_category("LC_MESSAGES"); *name; ++name)
    names.emplace_back(*name);
  return forLanguages(names);
}

}  // namespace vorlix

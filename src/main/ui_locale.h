#pragma once
// The language of the toolkit's own texts (file chooser, standard buttons):
// German when the desktop is German, English otherwise. The program's own
// texts are German on every desktop.

#include <string>
#include <vector>

namespace vorlix {

struct UiLocale {
  bool german = false;
  // The value for LANGUAGE, which the toolkit's message catalogues follow.
  const char* messagesLanguage = "en_US:en";
  // The locales to try for LC_ALL, in order.
  std::vector<const char*> candidates;

  // From the desktop's language names, most preferred first, as the
  // environment gives them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): the first
  // one decides.
  [[nodiscard]] static UiLocale forLanguages(const std::vector<std::string>& names);
  // From the environment of this process.
  [[nodiscard]] static UiLocale forDesktop();
};

}  // namespace vorlix

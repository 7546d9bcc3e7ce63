#pragma once
// The top-level application object: title, language, theme and style sheet,
// and the home screen as the start page.

namespace vorlix {

class AppWindow;

class MyApp {
 public:
  static constexpr const char* kTitle = "Vorlix Client";

  // The process locale follows the desktop between German (Germany) and
  // English (United States), so that the toolkit's own texts (file chooser,
  // standard buttons) are in the desktop's language; the program's own texts
  // are German either way and ICU formats in German. Numbers keep the "C"
  // form so that texts are read and written the same everywhere.
  static void applyLocale();

  // Sets the title, theme and style sheet and shows the home screen.
  static void run(AppWindow& window);
};

}  // namespace vorlix

#pragma once
// The top-level application object: title, language, theme and style sheet,
// and the home screen as the start page.

#include <memory>

namespace vorlix {

class AppWindow;
class ScreenController;

class MyApp {
 public:
  static constexpr const char* kTitle = "Vorlix Client";

  // The process locale: German (Germany) when the system has it, English
  // (United States) second; numbers keep the "C" form so that texts are read
  // and written the same everywhere. ICU formats in German.
  static void applyLocale();

  // Sets the title, theme and style sheet and shows the home screen.
  static void run(AppWindow& window);

  // The home screen's controller; a stand-in page when none is registered.
  static std::shared_ptr<ScreenController> makeHome();
};

}  // namespace vorlix

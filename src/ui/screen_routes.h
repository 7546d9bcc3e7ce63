#pragma once
// Screens that other screens lead to but that are not built yet
// (administration). A controller opens
// such a screen by its route; the factory of a route lives in
// screen_routes.cpp, in the core, so that tests reach the same screens as
// the program. A route without a screen opens nothing, and the calling flow
// goes on as if the screen had been left at once.
//
// A screen that exists is opened by naming its controller class instead
// (openAbove(InfoPageController::create())); once a route's screen is
// built, its callers do that and the route goes.

#include <functional>
#include <memory>
#include <string_view>

#include "ui/screen_controller.h"

namespace vorlix {

enum class ScreenRoute {
  // Every screen linked so far is built.
};

class ScreenRoutes {
 public:
  using Factory = std::function<std::shared_ptr<ScreenController>()>;

  // A fresh controller for the route, or nullptr while it has no screen.
  [[nodiscard]] static std::shared_ptr<ScreenController> make(ScreenRoute route);
  [[nodiscard]] static std::string_view name(ScreenRoute route);

  // Tests stand in a screen for a route that has none yet; an empty factory
  // removes the stand-in.
  static void setForTesting(ScreenRoute route, Factory factory);
  // Removes every stand-in.
  static void resetForTesting();
};

}  // namespace vorlix

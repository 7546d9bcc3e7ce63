#include "ui/screen_routes.h"

#include <map>

namespace vorlix {
namespace {

// Being a function-local static, the map is built on its first use.
std::map<ScreenRoute, ScreenRoutes::Factory>& standIns() {
  static std::map<ScreenRoute, ScreenRoutes::Factory> all;
  return all;
}

// The screens of the routes that are built.
std::shared_ptr<ScreenController> builtIn(ScreenRoute) { return nullptr; }

}  // namespace

std::shared_ptr<ScreenController> ScreenRoutes::make(ScreenRoute route) {
  if (auto it = standIns().find(route); it != standIns().end()) return it->second();
  return builtIn(route);
}

std::string_view ScreenRoutes::name(ScreenRoute) { return "unknown"; }

void ScreenRoutes::setForTesting(ScreenRoute route, Factory factory) {
  if (factory) {
    standIns()[route] = std::move(factory);
  } else {
    standIns().erase(route);
  }
}

void ScreenRoutes::resetForTesting() { standIns().clear(); }

}  // namespace vorlix

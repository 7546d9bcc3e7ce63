/*
 * Holds the route factories in one function-local static map, built on first use so that
 * registrations made from other files' static initialisers find it. set replaces a factory or,
 * given an empty one, erases it; make answers nullptr for an unknown route.
 */
#include "ui/home/screen_links.h"

#include <map>

namespace vorlix {
namespace {

// The transparent std::less<> lets find take a string_view directly, with no temporary string.
std::map<std::string, ScreenLinks::Factory, std::less<>>& factories() {
  static std::map<std::string, ScreenLinks::Factory, std::less<>> all;
  return all;
}

}  // namespace

void ScreenLinks::set(std::string_view route, Factory factory) {
  if (factory) {
    factories()[std::string(route)] = std::move(factory);
  } else if (auto it = factories().find(route); it != factories().end()) {
    factories().erase(it);
  }
}

std::shared_ptr<ScreenController> ScreenLinks::make(std::string_view route) {
  auto it = factories().find(route);
  if (it == factories().end() || !it->second) return nullptr;
  return it->second();
}

void ScreenLinks::clear() { factories().clear(); }

}  // namespace vorlix

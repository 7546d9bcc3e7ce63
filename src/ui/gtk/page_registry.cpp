/*
 * Maps a controller's exact dynamic class to its page factory: static registrations fill the map,
 * and makePage looks it up.
 */
#include "ui/gtk/page_registry.h"

#include <unordered_map>

namespace vorlix {
namespace {

std::unordered_map<std::type_index, PageRegistry::PageFactory>& pages() {
  // Built on first use, so registrations running in other files' static initializers always find
  // it constructed.
  static std::unordered_map<std::type_index, PageRegistry::PageFactory> all;
  return all;
}

}  // namespace

bool PageRegistry::add(std::type_index controllerClass, PageFactory factory) {
  pages()[controllerClass] = std::move(factory);
  return true;
}

std::unique_ptr<Page> PageRegistry::makePage(const std::shared_ptr<ScreenController>& controller) {
  auto it = pages().find(typeid(*controller));
  if (it == pages().end()) return nullptr;
  return it->second(controller);
}

}  // namespace vorlix

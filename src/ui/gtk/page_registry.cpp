#include "ui/gtk/page_registry.h"

#include <map>

namespace vorlix {
namespace {

std::map<std::string, PageRegistry::PageFactory, std::less<>>& pages() {
  static std::map<std::string, PageRegistry::PageFactory, std::less<>> all;
  return all;
}

PageRegistry::HomeFactory& home() {
  static PageRegistry::HomeFactory factory;
  return factory;
}

}  // namespace

bool PageRegistry::add(std::string route, PageFactory factory) {
  pages()[std::move(route)] = std::move(factory);
  return true;
}

bool PageRegistry::setHome(HomeFactory factory) {
  home() = std::move(factory);
  return true;
}

std::unique_ptr<Page> PageRegistry::makePage(const std::shared_ptr<ScreenController>& controller) {
  auto it = pages().find(controller->route());
  if (it == pages().end()) return nullptr;
  return it->second(controller);
}

bool PageRegistry::has(std::string_view route) { return pages().contains(route); }

std::shared_ptr<ScreenController> PageRegistry::makeHome() { return home() ? home()() : nullptr; }

}  // namespace vorlix

#pragma once
// Which page draws which screen: one page factory per controller class.
// A page file registers its screen once, e.g.
//
//   [[maybe_unused]] const bool registered = registerScreen<IndexPage, IndexController>();
//
// Registering only stores the factory: nothing of the page is made, and no
// library it needs is loaded, before its screen is opened.

#include <functional>
#include <memory>
#include <typeindex>

#include "ui/gtk/page.h"

namespace vorlix {

class PageRegistry {
 public:
  using PageFactory = std::function<std::unique_ptr<Page>(std::shared_ptr<ScreenController>)>;

  // Always true, for static registration.
  static bool add(std::type_index controllerClass, PageFactory factory);
  // The page for the controller's class; nullptr when none is registered.
  static std::unique_ptr<Page> makePage(const std::shared_ptr<ScreenController>& controller);
};

template <class P, class C>
bool registerScreen() {
  return PageRegistry::add(typeid(C), [](std::shared_ptr<ScreenController> controller) {
    return std::make_unique<P>(std::static_pointer_cast<C>(std::move(controller)));
  });
}

}  // namespace vorlix

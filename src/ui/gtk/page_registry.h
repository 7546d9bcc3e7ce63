#pragma once
// Which page draws which screen: a page factory per route, and the factory of
// the home screen's controller, which the window shows first. Pages register
// themselves from their own source file, e.g.
//
//   static const bool registered = PageRegistry::addPage<IndexPage, IndexController>("index");
//   static const bool home = PageRegistry::setHome([] { return IndexController::create(); });

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/gtk/page.h"

namespace vorlix {

class PageRegistry {
 public:
  using PageFactory = std::function<std::unique_ptr<Page>(std::shared_ptr<ScreenController>)>;
  using HomeFactory = std::function<std::shared_ptr<ScreenController>()>;

  // Always true, for static registration.
  static bool add(std::string route, PageFactory factory);
  static bool setHome(HomeFactory factory);

  template <class P, class C>
  static bool addPage(std::string route) {
    return add(std::move(route), [](std::shared_ptr<ScreenController> controller) {
      return std::make_unique<P>(std::static_pointer_cast<C>(std::move(controller)));
    });
  }

  // The page for the controller's route; nullptr when none is registered.
  static std::unique_ptr<Page> makePage(const std::shared_ptr<ScreenController>& controller);
  [[nodiscard]] static bool has(std::string_view route);
  // A fresh home-screen controller; nullptr when none is registered.
  static std::shared_ptr<ScreenController> makeHome();
};

}  // namespace vorlix

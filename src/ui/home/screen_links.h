#pragma once
// The screens that the home screen and the keychain screens lead to but
// that live in other areas (server connection, registration, events,
// administration, app update, information). Each is made through the
// factory registered under its route; a route without a factory opens
// nothing, and the calling flow goes on as if the screen had been left at
// once.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/screen_controller.h"

namespace vorlix {

class ScreenLinks {
 public:
  static constexpr std::string_view votingServer = "voting_server";
  static constexpr std::string_view serverUserManager = "server_user_manager";
  static constexpr std::string_view eventList = "event_list";
  static constexpr std::string_view adminEventList = "admin_event_list";
  static constexpr std::string_view appUpdate = "app_update";
  static constexpr std::string_view info = "info";
  static constexpr std::string_view messagingTest = "messaging_test";

  using Factory = std::function<std::shared_ptr<ScreenController>()>;

  // Registers the factory for the route; an empty factory removes it.
  static void set(std::string_view route, Factory factory);
  // A fresh controller for the route, or nullptr when none is registered.
  [[nodiscard]] static std::shared_ptr<ScreenController> make(std::string_view route);
  static void clear();
};

}  // namespace vorlix

#pragma once
// Observes the application's lifecycle and logs every change it is told of.

#include <string>

#include "utils/controller_registry.h"

namespace vorlix {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// "AppLifecycleState.resumed" and so on.
std::string appLifecycleStateText(AppLifecycleState state);

class LifeCycleController : public RegisteredController<LifeCycleController> {
 public:
  void didChangeAppLifecycleState(AppLifecycleState state);
  [[nodiscard]] AppLifecycleState state() const { return _state; }

 private:
  AppLifecycleState _state = AppLifecycleState::resumed;
};

}  // namespace vorlix

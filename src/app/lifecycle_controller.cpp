/*
 * Turns lifecycle states into log text and keeps the last state the controller was told of.
 */
#include "app/lifecycle_controller.h"

#include "utils/log.h"

namespace vorlix {

std::string appLifecycleStateText(AppLifecycleState state) {
  switch (state) {
    case AppLifecycleState::resumed:
      return "AppLifecycleState.resumed";
    case AppLifecycleState::inactive:
      return "AppLifecycleState.inactive";
    case AppLifecycleState::hidden:
      return "AppLifecycleState.hidden";
    case AppLifecycleState::paused:
      return "AppLifecycleState.paused";
    case AppLifecycleState::detached:
      return "AppLifecycleState.detached";
  }
  // Reached only for a value outside the enum, such as one cast from an integer.
  return "AppLifecycleState.unknown";
}

void LifeCycleController::didChangeAppLifecycleState(AppLifecycleState state) {
  _state = state;
  Log::d("LifeCycleController", "didChangeAppLifecycleState: " + appLifecycleStateText(state));
}

}  // namespace vorlix

#pragma once
// A start screen for builds without the home screen.

#include <memory>

#include "ui/screen_controller.h"

namespace vorlix {

std::shared_ptr<ScreenController> makePlaceholderHome();

}  // namespace vorlix

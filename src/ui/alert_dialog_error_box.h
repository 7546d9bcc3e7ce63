#pragma once
// The error alert: a dialog titled "Fehler" with the message and "OK".
// Completes when the person has dismissed it.

#include <string>

#include "async/task.h"
#include "ui/window.h"

namespace vorlix {

inline Task<void> alertDialogErrorBox(Window& window, std::string message) {
  return window.showOk("Fehler", std::move(message));
}

}  // namespace vorlix

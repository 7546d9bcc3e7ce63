#pragma once
// Runs the GLib main context until a task has finished, for tests, tools and
// the local server's start-up; the application itself never blocks this way.

#include <glib.h>

#include "async/task.h"

namespace vorlix {

template <class T>
T runSync(Task<T> task) {
  while (!task.done()) g_main_context_iteration(nullptr, TRUE);
  return task.takeResult();
}

}  // namespace vorlix

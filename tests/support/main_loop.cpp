/*
 * Creates a uniquely named temporary folder through GLib and deletes it recursively at
 * destruction.
 */
#include "support/main_loop.h"

#include <glib.h>

#include <stdexcept>

namespace vorlix::test {

TempDir::TempDir() {
  GError* error = nullptr;
  gchar* made = g_dir_make_tmp("vorlix-test-XXXXXX", &error);
  if (!made) {
    std::string message = error ? error->message : "unknown error";
    g_clear_error(&error);
    throw std::runtime_error("cannot make a temporary folder: " + message);
  }
  _path = made;
  g_free(made);
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; failures are ignored.
  std::filesystem::remove_all(_path, ignored);
}

}  // namespace vorlix::test

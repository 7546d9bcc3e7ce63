// Pages drawn in a real GTK window. Without a display the program runs
// itself again under xvfb-run; listing the tests needs no display.

#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "utils/log.h"

namespace {

// Any argument starting with --gtest_list_tests counts as listing, which needs neither a display
// nor GTK.
bool onlyListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).starts_with("--gtest_list_tests")) return true;
  return false;
}

// Reads the program's own path, because readlink does not add a terminator: hence size() - 1 and
// the '\0'. It then replaces this process with xvfb-run running the program again with the same
// arguments; "-a" picks a free server number. It returns 1 only when readlink or execvp fails.
int runUnderXvfb(int argc, char** argv) {
  std::vector<char> self(4096);
  const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) return 1;
  self[length] = '\0';
  std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                             const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x800x24"),
                             self.data()};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool listing = onlyListing(argc, argv);
  if (!listing && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    return runUnderXvfb(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();
  // Keeps GTK off the accessibility bus and keeps settings in memory for the run. Log messages are
  // dropped.
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  vorlix::Log::setSink([](const std::string&) {});
  Gtk::Main kit(argc, argv);
  return RUN_ALL_TESTS();
}

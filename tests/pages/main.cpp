// GTK comes up once for all page tests; without a display they skip.

#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include "page_test.h"

namespace vorlix::test {

bool gDisplay = false;

}  // namespace vorlix::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vorlix::test::gDisplay = gtk_init_check(&argc, &argv);
  if (vorlix::test::gDisplay) Gtk::Main::init_gtkmm_internals();
  return RUN_ALL_TESTS();
}

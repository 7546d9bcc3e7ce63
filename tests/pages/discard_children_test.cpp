// Rows a page takes away are deleted, not left alive outside the window.

#include "widgets/discard_children.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace vorlix::test {
namespace {

class CountedLabel : public Gtk::Label {
 public:
  explicit CountedLabel(int& alive) : _alive(alive) { ++_alive; }
  ~CountedLabel() override { --_alive; }

 private:
  int& _alive;
};

TEST(DiscardChildren, RowsTakenAwayAreDeletedAndTheColumnStays) {
  int alive = 0;
  Gtk::Box column;
  for (int i = 0; i < 3; ++i) column.pack_start(*Gtk::make_managed<CountedLabel>(alive));
  ASSERT_EQ(alive, 3);

  // What remove() alone would leave: the row gone from the column, alive.
  discardChild(column, *column.get_children().front());
  EXPECT_EQ(alive, 2);
  EXPECT_EQ(column.get_children().size(), 2U);

  discardChildren(column);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(column.get_children().empty());
}

}  // namespace
}  // namespace vorlix::test

// The member list of the member screen in a real window: activating a line
// names its member, changed marks keep the line the keyboard is on, the
// cells say the state in words, and a hundred thousand members draw at
// once.

#include "ui/admin/gtk/member_list_view.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <chrono>
#include <string>
#include <vector>

#include "page_test.h"
#include "widget_search.h"

namespace vorlix::test {
namespace {

class MemberListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gDisplay) GTEST_SKIP() << "no display";
    window.set_default_size(800, 400);
    window.add(list);
    window.show_all();
    settle();
  }
  // The path of the line the cursor is on, "" without one.
  std::string cursorPath() {
    Gtk::TreeModel::Path path;
    Gtk::TreeViewColumn* column = nullptr;
    list.view().get_cursor(path, column);
    return path.empty() ? "" : path.to_string();
  }
  // The text the column's cell shows for the line.
  std::string cellText(int line, int column) {
    auto* treeColumn = list.view().get_column(column);
    auto iter = list.view().get_model()->children()[line];
    treeColumn->cell_set_cell_data(list.view().get_model(), iter, false, false);
    auto* cell = dynamic_cast<Gtk::CellRendererText*>(treeColumn->get_first_cell());
    return cell ? cell->property_text().get_value().raw() : "";
  }

  Gtk::Window window;
  MemberListView list{"Mitglieder"};
};

TEST_F(MemberListViewTest, ActivatingALineNamesItsMember) {
  const std::vector<MemberLine> lines{
      {"10", true, false},
      {"2f1c9a7e-3b7d-4c1e-9a55-0d2f7c1e8b44/mitglied", false, false},
      {"Müller-Lüdenscheidt", true, true},
  };
  list.show(lines);
  std::vector<std::string> activated;
  list.onActivated = [&](const std::string& id) { activated.push_back(id); };
  for (int line : {1, 2}) {
    list.view().row_activated(Gtk::TreeModel::Path(std::to_string(line)),
                              *list.view().get_column(0));
  }
  EXPECT_EQ(activated, (std::vector<std::string>{lines[1].id, lines[2].id}));
}

TEST_F(MemberListViewTest, CellsSayTheStateInWords) {
  list.show({{"1", false, false}, {"2", true, true}});
  settle();
  EXPECT_EQ(cellText(0, 0), "1");
  EXPECT_EQ(cellText(0, 1), "Public-Key: \u26A0 fehlt");
  EXPECT_EQ(cellText(0, 2), "Teilnahmecode: \u2714 nicht versendet");
  EXPECT_EQ(cellText(1, 1), "Public-Key: \u2714 vorhanden");
  EXPECT_EQ(cellText(1, 2), "Teilnahmecode: \u2714 versendet");
  EXPECT_EQ(MemberListView::keyText(true), cellText(1, 1));
  EXPECT_EQ(MemberListView::codeText(false), cellText(0, 2));
}

TEST_F(MemberListViewTest, ChangedMarksKeepTheCursorNewMembersRefill) {
  list.show({{"1", false, false}, {"2", false, false}, {"3", false, false}});
  list.view().set_cursor(Gtk::TreeModel::Path("2"));
  settle();
  ASSERT_EQ(cursorPath(), "2");

  // Keys and codes arrived: the same members, the cursor stays.
  list.show({{"1", true, false}, {"2", true, true}, {"3", true, true}});
  settle();
  EXPECT_EQ(cursorPath(), "2");
  EXPECT_EQ(cellText(2, 2), "Teilnahmecode: \u2714 versendet");

  // Another list (a search): its lines, not the old ones.
  list.show({{"3", true, true}});
  settle();
  EXPECT_EQ(list.view().get_model()->children().size(), 1u);
  EXPECT_EQ(cellText(0, 0), "3");
  list.show({});
  EXPECT_EQ(list.view().get_model()->children().size(), 0u);
}

TEST_F(MemberListViewTest, AHundredThousandMembersDrawAtOnce) {
  std::vector<MemberLine> lines;
  for (int i = 0; i < 100'000; ++i)
    lines.push_back({"ID-" + std::to_string(i), i % 2 == 0, i % 3 == 0});
  const auto start = std::chrono::steady_clock::now();
  list.show(lines);
  list.view().queue_draw();
  settle();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(list.view().get_model()->children().size(), lines.size());
  // Only the lines in view are measured: seconds would mean every line is.
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_EQ(cellText(99'999, 0), "ID-99999");
}

}  // namespace
}  // namespace vorlix::test

// The code list page in a real window: each row draws its code and status
// from the controller (struck through when invalidated, in italics when
// used, a drop-down only where there is a choice), the search field filters
// the rows, a row's drop-down asks for that code, and the drop-down under
// the list follows the chosen row.

#include <gtest/gtest.h>
#include <gtkmm/cellrenderercombo.h>
#include <gtkmm/cellrenderertext.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <memory>

#include "objects/storage/store.h"
#include "ui/admin/gtk/admin_event_lots_list_page.h"
#include "ui/gtk/page_registry.h"
#include "widget_search.h"

namespace vorlix::test {
namespace {

// Builds a real page: a temporary store, a LotController with four imported codes, and the list
// controller's page shown in a window; the test is skipped when there is no display.
class AdminEventLotsListPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gdk_display_get_default()) GTEST_SKIP() << "no display";
    // g_dir_make_tmp returns a newly allocated path, which is copied into dir and then freed;
    // TearDown removes the directory.
    gchar* made = g_dir_make_tmp("vorlix-lots-page-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    dir = made;
    g_free(made);
    auto event = std::make_shared<VotingEvent>();
    event->eventId = "verein/0f8fad5b-d9cb-469f-a165-70867728950e";
    event->name = "Jahrestreffen – 会议";
    lots = std::make_shared<LotController>(nullptr, event, nullptr);
    // initController must succeed on the freshly opened store before anything can be imported.
    ASSERT_TRUE(lots->initController(Store::open(dir, "codes", SecureBytes(32), nullptr)));
    // The import text is the copy header, the event id, then one line per code in the form
    // code;status;''. Statuses 1, 0, 2 and 1 give active, invalidated, used and active rows.
    const std::string text = LotController::kCopyHeader + event->eventId +
                             "\nAKTIV-Ä1;1;''\nWEG-2;0;''\nBENUTZT-3;2;''\nAKTIV-4;1;''\n";
    // All four lines must be taken, or the row checks below would not line up.
    ASSERT_EQ(lots->importText(text).taken, 4);
    controller = AdminEventLotsListController::create(nullptr, event, lots, nullptr);
    page = PageRegistry::makePage(controller);
    window.set_default_size(900, 700);
    window.add(*page);
    window.show();
    settle();
    // The list is fetched only after settle, once the shown page has its widgets.
    list = &static_cast<AdminEventLotsListPage&>(*page).codeList();
  }
  // The page leaves the window and pending GTK work is settled before the controllers and store go
  // away; errors while removing the directory are ignored.
  void TearDown() override {
    if (page) window.remove();
    page.reset();
    settle();
    lots.reset();
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }

  // A list with no model yet counts as having no rows.
  int rows() { return list->get_model() ? list->get_model()->children().size() : 0; }

  // The renderers of the row as they would draw it.
  struct Drawn {
    std::string code;
    bool struck;
    bool italic;
    std::string status;
    bool choice;
  };
  // Runs each column's cell-data step for the row and then reads the renderer properties that
  // would be drawn. Assumes column 0's first cell is a text renderer and column 1's is a combo
  // renderer.
  Drawn drawn(int row) {
    auto model = list->get_model();
    auto iter = model->children()[row];
    Gtk::TreeViewColumn* codeColumn = list->get_column(0);
    Gtk::TreeViewColumn* statusColumn = list->get_column(1);
    codeColumn->cell_set_cell_data(model, iter, false, false);
    statusColumn->cell_set_cell_data(model, iter, false, false);
    auto* text = dynamic_cast<Gtk::CellRendererText*>(codeColumn->get_cells()[0]);
    auto* combo = dynamic_cast<Gtk::CellRendererCombo*>(statusColumn->get_cells()[0]);
    return {text->property_text().get_value(), text->property_strikethrough().get_value(),
            text->property_style().get_value() == Pango::STYLE_ITALIC,
            combo->property_text().get_value(), combo->property_editable().get_value()};
  }

  std::filesystem::path dir;
  Gtk::Window window;
  std::shared_ptr<LotController> lots;
  std::shared_ptr<AdminEventLotsListController> controller;
  std::unique_ptr<Page> page;
  Gtk::TreeView* list = nullptr;
};

TEST_F(AdminEventLotsListPageTest, RowsDrawTheirStatusAndTheSearchFiltersThem) {
  ASSERT_EQ(rows(), 4);
  struct Row {
    std::string code;
    bool struck, italic;
    std::string status;
    bool choice;
  };
  // Invalidated rows are struck through and used rows are in italics; only active rows have an
  // editable status, and every status text ends in " ▾".
  const std::vector<Row> expected = {{"AKTIV-Ä1", false, false, "aktiv ▾", true},
                                     {"WEG-2", true, false, "gelöscht ▾", false},
                                     {"BENUTZT-3", false, true, "verwendet ▾", false},
                                     {"AKTIV-4", false, false, "aktiv ▾", true}};
  for (int i = 0; i < 4; ++i) {
    const Drawn row = drawn(i);
    EXPECT_EQ(row.code, expected[i].code);
    EXPECT_EQ(row.struck, expected[i].struck) << row.code;
    EXPECT_EQ(row.italic, expected[i].italic) << row.code;
    EXPECT_EQ(row.status, expected[i].status) << row.code;
    EXPECT_EQ(row.choice, expected[i].choice) << row.code;
  }

  auto& search = static_cast<AdminEventLotsListPage&>(*page).searchField();
  // The filter "AKTIV" keeps the two active codes, so AKTIV-4 moves up to row 1.
  search.set_text("AKTIV");
  settle();
  // Not shown in a window of screens: the page is redrawn by hand.
  page->redraw();
  ASSERT_EQ(rows(), 2);
  EXPECT_EQ(drawn(1).code, "AKTIV-4");
  search.set_text("");
  page->redraw();
  EXPECT_EQ(rows(), 4);
}

TEST_F(AdminEventLotsListPageTest, ChoosingGeloeschtInARowAsksToInvalidateThatCode) {
  auto* combo = dynamic_cast<Gtk::CellRendererCombo*>(list->get_column(1)->get_cells()[0]);
  ASSERT_NE(combo, nullptr);
  // The invalidated code's entry changes nothing; the active one's is sent,
  // which this page, with no account, cannot do, and says so.
  g_signal_emit_by_name(combo->gobj(), "edited", "1", "gelöscht");
  settle();
  EXPECT_FALSE(controller->response.hasError());
  g_signal_emit_by_name(combo->gobj(), "edited", "0", "gelöscht");
  settle();
  EXPECT_EQ(controller->response.errorMessage(),
            "[ERROR]: " + std::string(LotController::kNoAccount));
  EXPECT_EQ(lots->getLotCodeByIndex(0)->s, LotCode::kActive);
}

TEST_F(AdminEventLotsListPageTest, DropDownUnderTheListOffersTheChosenCodesStatuses) {
  // The page holds exactly one ComboBoxText, which starts insensitive while no row is chosen.
  auto combos = findAll<Gtk::ComboBoxText>(*page);
  ASSERT_EQ(combos.size(), 1u);
  Gtk::ComboBoxText& status = *combos[0];
  EXPECT_FALSE(status.get_sensitive());
  struct Case {
    int row;
    std::string shown;
    bool choice;
  };
  // Choosing a row makes the drop-down show that row's status, and only the active row makes it
  // sensitive.
  for (const Case& c : std::vector<Case>{{0, "aktiv", true}, {1, "gelöscht", false},
                                         {2, "verwendet", false}}) {
    list->get_selection()->select(list->get_model()->children()[c.row]);
    settle();
    EXPECT_EQ(status.get_active_text(), c.shown) << c.row;
    EXPECT_EQ(status.get_sensitive(), c.choice) << c.row;
  }
}

}  // namespace
}  // namespace vorlix::test

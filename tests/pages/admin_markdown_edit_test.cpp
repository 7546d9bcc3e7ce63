// The description editor's page in a real window: the formatting buttons
// work on the text view's selection, counted in characters, and the view
// shows the cursor where the markup leaves it.

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>

#include "ui/admin/admin_markdown_controller.h"
#include "ui/admin/gtk/admin_markdown_edit_page.h"
#include "ui/gtk/page_registry.h"
#include "widget_search.h"

namespace vorlix::test {
namespace {

class AdminMarkdownEditPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gdk_display_get_default()) GTEST_SKIP() << "no display";
    controller = AdminMarkdownController::create("Grüße an 世界 und Ölmühle", "Beschreibung");
    page = PageRegistry::makePage(controller);
    editor = dynamic_cast<AdminMarkdownEditPage*>(page.get());
    ASSERT_NE(editor, nullptr);
    window.set_default_size(800, 600);
    window.add(*page);
    window.show();
    settle();
  }
  void TearDown() override {
    if (page) window.remove();
    settle();
  }

  void select(int from, int to) {
    auto buffer = editor->textView().get_buffer();
    buffer->select_range(buffer->get_iter_at_offset(from), buffer->get_iter_at_offset(to));
  }
  int cursor() {
    return editor->textView().get_buffer()->get_insert()->get_iter().get_offset();
  }
  std::string shown() { return editor->textView().get_buffer()->get_text(); }
  void press(std::size_t index) {
    editor->formatButtons().at(index)->clicked();
    settle();
  }

  Gtk::Window window;
  std::shared_ptr<AdminMarkdownController> controller;
  std::unique_ptr<Page> page;
  AdminMarkdownEditPage* editor = nullptr;
};

TEST_F(AdminMarkdownEditPageTest, ButtonsSurroundTheViewsSelectionOfNonAsciiText) {
  ASSERT_EQ(editor->formatButtons().size(), 9u);
  for (Gtk::Button* button : editor->formatButtons())
    EXPECT_FALSE(button->get_accessible()->get_name().empty());
  EXPECT_EQ(shown(), "Grüße an 世界 und Ölmühle");

  // "世界" is characters 9 and 10: selected in the view only, never typed.
  select(9, 11);
  press(0);  // Bold
  EXPECT_EQ(shown(), "Grüße an **世界** und Ölmühle");
  EXPECT_EQ(controller->textController.text, shown());
  EXPECT_EQ(cursor(), 13) << "after the selected text, before the closing";

  // Selected backwards, over the end of the text.
  const int length = static_cast<int>(Glib::ustring(shown()).length());
  select(length, length - 7);
  press(2);  // Strikethrough
  EXPECT_EQ(shown(), "Grüße an **世界** und ~~Ölmühle~~");
  EXPECT_EQ(cursor(), length + 2);

  // Nothing selected: a heading mark at the cursor, and the cursor after it.
  select(0, 0);
  press(6);  // H1
  EXPECT_EQ(shown(), "# Grüße an **世界** und ~~Ölmühle~~");
  EXPECT_EQ(cursor(), 2);
  EXPECT_TRUE(controller->canSave());
}

}  // namespace
}  // namespace vorlix::test

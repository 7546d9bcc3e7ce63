// The description editor: markup around the selection counted in
// characters, saved versions, and what leaving returns.

#include "ui/admin/admin_markdown_controller.h"

#include <gtest/gtest.h>

#include "support/main_loop.h"
#include "support/scripted_window.h"

namespace vorlix::test {
namespace {

class HomeScreen : public ScreenController {};

TEST(MarkdownEditor, FormatsPutMarkupAroundTheSelectedCharacters) {
  const struct {
    const char* text;
    int start, end;
    std::size_t format;
    const char* expected;
    int cursor;
  } cases[] = {
      {"", 0, 0, 0, "****", 2},                          // bold with nothing selected
      {"Straße grün", 0, 6, 0, "**Straße** grün", 8},    // multi-byte characters
      {"Straße grün", 7, 11, 1, "Straße _grün_", 12},
      {"会议 Σύνοδος", 3, 10, 2, "会议 ~~Σύνοδος~~", 12},
      {"Punkt", 0, 5, 3, "* Punkt ", 7},
      {"a", 1, 1, 4, "a*** ", 4},
      {"Zeile", 5, 5, 5, "Zeile\\", 6},
      {"Titel", 0, 0, 6, "# Titel", 2},
      {"Titel", 5, 0, 8, "### Titel", 9},                  // a selection made backwards
      {"kurz", 2, 99, 7, "ku## rz", 7},                  // an end past the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    auto editor = AdminMarkdownController::create(c.text, "Titel");
    editor->textController.selectionStart = c.start;
    editor->textController.selectionEnd = c.end;
    editor->applyFormat(c.format);
    EXPECT_EQ(editor->textController.text, c.expected);
    EXPECT_EQ(editor->textController.selectionStart, c.cursor);
    EXPECT_EQ(editor->textController.selectionEnd, c.cursor);
  }
}

// A text given to the editor has the cursor after its last character, so
// a button pressed at once adds its markup at the end, also after
// characters of several bytes.
TEST(MarkdownEditor, ATextGivenStartsWithTheCursorAtItsEnd) {
  auto editor = AdminMarkdownController::create("Straße – 会议", "Titel");
  EXPECT_EQ(editor->textController.selectionStart, 11);
  editor->applyFormat(0);
  EXPECT_EQ(editor->textController.text, "Straße – 会议****");
  EXPECT_EQ(editor->textController.selectionEnd, 13);
}

// The first press leaves the cursor inside the markup, so a second press
// adds a pair there rather than taking the first away.
TEST(MarkdownEditor, PressingTwiceAddsMarkupAndTakesNoneAway) {
  auto editor = AdminMarkdownController::create("fett", "Titel");
  editor->textController.selectionStart = 0;
  editor->textController.selectionEnd = 4;
  editor->applyFormat(0);
  editor->applyFormat(0);
  EXPECT_EQ(editor->textController.text, "**fett******");
  EXPECT_EQ(editor->textController.selectionStart, 8);
}

// What leaving gives back to the screen that opened the editor, by what was
// saved, what was typed afterwards and the answer to the question.
TEST(MarkdownEditor, LeavingReturnsWhatThePersonChoseToKeep) {
  const struct {
    const char* name;
    bool saveFirst;
    const char* typedAfter;  // null: no change after the save
    std::optional<bool> answer;
    std::optional<std::string> result;
  } cases[] = {
      {"unchanged", false, nullptr, std::nullopt, "Anfang"},
      {"saved, then nothing", true, nullptr, std::nullopt, "gespeichert"},
      {"changed, Ja", false, "neu", true, "neu"},
      {"changed, Nein", false, "neu", false, std::nullopt},
      {"saved, changed, Nein", true, "verworfen", false, "gespeichert"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow window;
    window.showRoot(std::make_shared<HomeScreen>());
    auto editor = AdminMarkdownController::create("Anfang", "Titel");
    Task<std::any> opened = window.open(editor);
    if (c.saveFirst) {
      TextInput saved;
      saved.setText("gespeichert");
      editor->onChanged(saved);
      EXPECT_TRUE(editor->canSave());
      editor->onSave();
      EXPECT_FALSE(editor->canSave());
    }
    if (c.typedAfter) {
      TextInput typed;
      typed.setText(c.typedAfter);
      editor->onChanged(typed);
    }
    if (c.answer) window.okCancelAnswers.push_back(*c.answer);
    window.goBack();
    // A second back while the question is open asks nothing more.
    window.goBack();
    std::any result = runSync(std::move(opened));
    EXPECT_EQ(window.okCancelDialogs.size(), c.answer ? 1U : 0U);
    if (c.answer) {
      EXPECT_EQ(window.okCancelDialogs[0].title, "Änderungen speichern?");
      EXPECT_FALSE(window.okCancelDialogs[0].dismissible);
    }
    if (c.result) {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(std::any_cast<std::string>(result), *c.result);
    } else {
      EXPECT_FALSE(result.has_value());
    }
  }
}

}  // namespace
}  // namespace vorlix::test

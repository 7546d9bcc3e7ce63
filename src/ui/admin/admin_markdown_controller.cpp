/*
 * Backs the description editor. The TextInput holds the text and the selection, and the formatting
 * buttons splice markup around the selection by character position. onSave appends to
 * savedVersions, and onWillPop decides what the screen closes with. Back never pops directly: it
 * either closes through the window at once or starts _askAndClose, which asks first.
 */
#include "ui/admin/admin_markdown_controller.h"

#include <algorithm>
#include <utility>

#include "ui/markdown/markdown_view_controller.h"
#include "ui/window.h"
#include "utils/log.h"
#include "utils/utf8_offset.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "AdminMarkdownController";

}  // namespace

const std::array<MarkdownFormat, 9>& AdminMarkdownController::formats() {
  // A function-local static, built once on first use and shared by every screen.
  static const std::array<MarkdownFormat, 9> all{{
      {"format-text-bold-symbolic", "Bold", "**", "**", false},
      {"format-text-italic-symbolic", "Underline", "_", "_", false},
      {"format-text-strikethrough-symbolic", "Strikethrough", "~~", "~~", false},
      {"view-list-symbolic", "List", "* ", " ", false},
      {"list-remove-symbolic", "Line", "***", " ", false},
      {"format-justify-left-symbolic", "New Line", "\\", "", false},
      {"H1", "", "# ", "", true},
      {"H2", "", "## ", "", true},
      {"H3", "", "### ", "", true},
  }};
  return all;
}

AdminMarkdownController::AdminMarkdownController(std::string text, std::string title)
    : title(std::move(title)) {
  // The starting text is the first saved version, so canSave is false until something is typed.
  textController.setText(text);
  savedVersions.push_back(std::move(text));
}

std::shared_ptr<AdminMarkdownController> AdminMarkdownController::create(std::string text,
                                                                         std::string title) {
  return std::make_shared<AdminMarkdownController>(std::move(text), std::move(title));
}

bool AdminMarkdownController::canSave() const {
  // Compares with the last saved version only, so typing the saved text back in turns saving off
  // again.
  return textController.text != savedVersions.back();
}

void AdminMarkdownController::onSave() {
  if (canSave()) savedVersions.push_back(textController.text);
  updateMe();
}

void AdminMarkdownController::onChanged(TextInput value) {
  textController = std::move(value);
  updateMe();
}

void AdminMarkdownController::surroundTextSelection(const std::string& opening,
                                                    const std::string& closing) {
  const std::string& text = textController.text;
  // Both ends are ordered and clamped to the character length before they become byte offsets, so
  // a reversed or out-of-range selection still splices at valid positions.
  const int length = utf8Length(text);
  int start = std::clamp(std::min(textController.selectionStart, textController.selectionEnd), 0,
                         length);
  int end = std::clamp(std::max(textController.selectionStart, textController.selectionEnd), 0,
                       length);
  const std::size_t from = utf8ByteOffset(text, start);
  const std::size_t to = utf8ByteOffset(text, end);
  std::string changed;
  changed.reserve(text.size() + opening.size() + closing.size());
  changed.append(text, 0, from).append(opening).append(text, from, to - from).append(closing);
  changed.append(text, to, std::string::npos);
  // For "abc" with "b" selected (1 to 2) and "**", the text becomes "a**b**c" and the cursor is 1
  // + 2 + 1 = 4, after the b and before the closing.
  const int cursor = start + utf8Length(opening) + (end - start);
  textController.text = std::move(changed);
  textController.selectionStart = textController.selectionEnd = cursor;
  updateMe();
}

void AdminMarkdownController::applyFormat(std::size_t index) {
  if (index >= formats().size()) return;
  const MarkdownFormat& format = formats()[index];
  surroundTextSelection(format.opening, format.closing);
}

void AdminMarkdownController::onPreview() {
  showMarkdownView(*this, title, textController.text);
}

bool AdminMarkdownController::onWillPop() {
  // The text itself is never logged: it may hold anything the person typed.
  Log::d(kTag, "onClickGoBack(): " + std::to_string(textController.text.size()) + " bytes");
  // When nothing changed since the last save, this closes with that version without asking.
  if (!canSave()) {
    if (Window* shown = window()) shown->close(*this, savedVersions.back());
    // Returning false keeps the window from popping on its own; the close call above ends the
    // screen.
    return false;
  }
  // _asking keeps a repeated Back from opening a second dialog.
  if (!_asking) run(_askAndClose());
  return false;
}

Task<void> AdminMarkdownController::_askAndClose() {
  Window* shown = window();
  if (!shown) co_return;
  _asking = true;
  OkCancelDialog dialog;
  dialog.title = kSaveQuestion;
  dialog.okLabel = kYes;
  dialog.cancelLabel = kNo;
  dialog.dismissible = false;
  const bool keep = co_await shown->showOkCancel(std::move(dialog));
  _asking = false;
  // The window is fetched again because the screen may have left it while the dialog was open.
  if (Window* still = window()) {
    if (keep) {
      still->close(*this, textController.text);
    } else if (savedVersions.size() > 1) {
      // "Nein" drops the changes since the last save, not a version the
      // person saved on purpose.
      still->close(*this, savedVersions.back());
    } else {
      still->close(*this);
    }
  }
}

void AdminMarkdownController::wipeInput() { textController.clear(); }

}  // namespace vorlix

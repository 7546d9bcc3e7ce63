#pragma once
// The description editor: a plain-text editor for the Markdown description
// of an event or a voting, with formatting buttons that put markup around
// the selection, saved versions while it is open, and a preview of the
// rendered text. It closes with the text to keep (a std::string) or with no
// result when the person discards the changes.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "async/task.h"
#include "ui/screen_controller.h"
#include "utils/text_input.h"

namespace vorlix {

// One formatting button: what it shows and the markup it puts around the
// selection.
struct MarkdownFormat {
  const char* label;    // "H1" for the text buttons; the icon's name otherwise
  const char* tooltip;  // empty for the text buttons
  const char* opening;
  const char* closing;
  bool textButton;
};

class AdminMarkdownController : public Screen<AdminMarkdownController> {
 public:
  static constexpr const char* kHint = "Beschreibung";
  static constexpr const char* kSaveQuestion = "Änderungen speichern?";
  static constexpr const char* kYes = "Ja";
  static constexpr const char* kNo = "Nein";

  // The nine buttons in the order of the bar.
  static const std::array<MarkdownFormat, 9>& formats();

  static std::shared_ptr<AdminMarkdownController> create(std::string text, std::string title);

  const std::string title;
  TextInput textController;
  // Starts with the text given; the last entry is the current saved version.
  std::vector<std::string> savedVersions;

  // The save button: only while the text differs from the saved version.
  [[nodiscard]] bool canSave() const;
  void onSave();
  void onChanged(TextInput value);
  // Puts `opening` before and `closing` after the selection (characters,
  // not bytes) and leaves the cursor after the selected text, before the
  // closing. Markup is never taken away: a second press nests it.
  void surroundTextSelection(const std::string& opening, const std::string& closing);
  void applyFormat(std::size_t index);
  // The rendered text above this screen.
  void onPreview();

  // Back: closes at once with the saved version when nothing changed;
  // otherwise asks whether to keep the changes and closes with the current
  // text ("Ja"), or ("Nein") with the version saved last on this screen, and
  // with no result when nothing was saved here.
  bool onWillPop() override;

  AdminMarkdownController(std::string text, std::string title);

 private:
  Task<void> _askAndClose();
  void wipeInput() override;
  bool _asking = false;
};

}  // namespace vorlix

#pragma once
// The shared text input, single- or multi-line, with a label above, a hint
// inside, an error line below and, for passwords, a show/hide eye button.
//
// The controller owns the text (a TextInput). The page calls update() on
// every redraw; the field takes the model's text only when it differs from
// its own, so typing keeps the cursor where it is. Every change the person
// makes is reported through onChanged.

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

#include <functional>
#include <optional>
#include <string>

#include "utils/input_mask.h"
#include "utils/text_input.h"
#include "widgets/centered_width.h"

namespace vorlix {

struct TextFieldOptions {
  std::string label;
  std::string hint;
  bool obscure = false;  // password: the text hidden behind obscuringCharacter
  gunichar obscuringCharacter = '*';
  bool readOnly = false;
  bool enabled = true;
  int maxLines = 1;       // more than one: a multi-line field of that height
  bool bold = false;      // single-line fields are always bold
  double fontSizePt = 0;  // 0: the theme's size
  int maxLength = 0;      // characters; 0: no limit
  int maxWidth = 1500;    // pixels
  int minWidth = 20;      // pixels
  Gtk::InputPurpose purpose = Gtk::INPUT_PURPOSE_FREE_FORM;  // keyboard type
  Gtk::InputHints hints = Gtk::INPUT_HINT_NONE;              // e.g. capitalisation
  // Rewrites the text after every change (an input formatter); the result
  // replaces what was typed when it differs.
  std::function<std::string(const std::string&)> formatter;
  // An input mask for ids and codes (single-line fields): every edit goes
  // through it, and the field shows the masked text with the cursor where
  // the mask puts it. An empty pattern shapes nothing.
  std::optional<InputMask> mask;
};

class TextFieldWidget : public CenteredWidth {
 public:
  explicit TextFieldWidget(TextFieldOptions options);

  // Shows the model's text (when it differs) and the error line (none when
  // empty or absent).
  void update(const TextInput& model, const std::optional<std::string>& errorText = std::nullopt);
  void setEnabled(bool enabled);
  void setReadOnly(bool readOnly);
  void setLabel(const std::string& label);
  void setErrorText(const std::optional<std::string>& errorText);

  [[nodiscard]] std::string text() const;
  // Whether the text is hidden (obscured fields start hidden).
  [[nodiscard]] bool textHidden() const { return _hidden; }
  void setTextHidden(bool hidden);
  void focus();

  std::function<void(const TextInput& value)> onChanged;
  std::function<void()> onSubmit;  // Enter in a single-line field
  std::function<void()> onTap;

  // The editing widget, for focus chains and tests.
  [[nodiscard]] Gtk::Widget& editor();

 private:
  [[nodiscard]] bool multiLine() const { return _options.maxLines > 1; }
  void applyFont(Gtk::Widget& widget) const;
  void reportChange();
  // Puts an edit of the entry through the mask; gives the new cursor.
  int applyMask(const Glib::ustring& edited, int cursor, const char* signal);
  void updateEyeIcon();
  void updatePlaceholder();
  void onPopulatePopup(Gtk::Widget* popup) const;

  TextFieldOptions _options;
  Gtk::Box _column;
  Gtk::Label _label;
  Gtk::Entry _entry;
  Gtk::Overlay _viewOverlay;
  Gtk::ScrolledWindow _viewScroll;
  Gtk::TextView _view;
  Gtk::Label _viewHint;
  Gtk::Label _error;
  bool _hidden = false;
  bool _readOnly = false;
  bool _updating = false;
};

}  // namespace vorlix

/*
 * Builds either a single-line Gtk::Entry or, when maxLines is above 1, a TextView in a scrolled
 * window with an overlaid hint label; multiLine() picks the branch everywhere and editor() returns
 * whichever widget edits. Every edit flows into reportChange, which shortens, formats, writes the
 * result back through update and hands the text with its selection to onChanged. The _updating
 * flag marks text the code sets itself, so such changes are neither reported back nor masked
 * again. Masked entries catch insert and delete signals and perform the edit through the mask in
 * place of the entry. The error line is tied to the editor for screen readers, and context menus
 * are trimmed by the hidden and read-only state.
 */
#include "widgets/text_field_widget.h"

#include <atkmm/object.h>
#include <glibmm/ustring.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/menu.h>

#include <algorithm>
#include <sstream>

#include "widgets/popup_menu_filter.h"

namespace vorlix {
namespace {

constexpr const char* kHiddenIcon = "view-conceal-symbolic";  // a crossed-out eye
constexpr const char* kShownIcon = "view-reveal-symbolic";

// Keeps a model offset inside the text: with 4 characters, 10 becomes 4 and -1 becomes 0.
int clampIndex(int index, int length) { return std::clamp(index, 0, length); }

}  // namespace

// _hidden starts true only for obscured single-line fields; multi-line fields ignore obscure.
TextFieldWidget::TextFieldWidget(TextFieldOptions options)
    : CenteredWidth(1.0, options.maxWidth),
      _options(std::move(options)),
      _column(Gtk::ORIENTATION_VERTICAL, 4),
      _hidden(_options.obscure && _options.maxLines <= 1),
      _readOnly(_options.readOnly) {
  get_style_context()->add_class("text-field");
  set_size_request(_options.minWidth, -1);

  _label.set_xalign(0);
  _label.set_line_wrap(true);
  _label.get_style_context()->add_class("text-field-label");
  _label.set_no_show_all(true);
  setLabel(_options.label);
  _column.pack_start(_label, Gtk::PACK_SHRINK);

  Gtk::Widget& edit = editor();
  // The hint names the field for screen readers when there is no label.
  const std::string name = !_options.label.empty() ? _options.label : _options.hint;
  if (!name.empty()) edit.get_accessible()->set_name(name);
  applyFont(edit);

  if (!multiLine()) {
    _entry.set_placeholder_text(_options.hint);
    // An obscured field always gets the password purpose, whatever options.purpose says.
    _entry.set_input_purpose(_options.obscure ? Gtk::INPUT_PURPOSE_PASSWORD : _options.purpose);
    _entry.set_input_hints(_options.hints);
    if (_options.maxLength > 0) _entry.set_max_length(_options.maxLength);
    // Enter does not trigger the window's default button; it reaches onSubmit through activate
    // below.
    _entry.set_activates_default(false);
    if (_options.obscure) {
      _entry.set_invisible_char(_options.obscuringCharacter);
      _entry.set_visibility(false);
      _entry.set_icon_activatable(true, Gtk::ENTRY_ICON_SECONDARY);
      _entry.signal_icon_press().connect(
          [this](Gtk::EntryIconPosition, const GdkEventButton*) { setTextHidden(!_hidden); });
      updateEyeIcon();
    }
    _entry.signal_changed().connect([this] { reportChange(); });
    if (_options.mask && _options.mask->active()) {
      // Connected with after set to false, so this runs before the entry's own handler, which
      // applyMask then stops.
      _entry.signal_insert_text().connect(
          [this](const Glib::ustring& inserted, int* position) {
            Glib::ustring after = _entry.get_text();
            // Builds the text as it would read after the insert; the value written to position
            // tells GTK where the cursor goes.
            after.insert(static_cast<size_t>(*position), inserted);
            *position =
                applyMask(after, *position + static_cast<int>(inserted.length()), "insert-text");
          },
          false);
      _entry.signal_delete_text().connect(
          [this](int start, int end) {
            Glib::ustring after = _entry.get_text();
            // Removes end minus start characters: deleting 2 to 4 from "ab-cd" gives "abd".
            after.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
            applyMask(after, start, "delete-text");
          },
          false);
    }
    _entry.signal_activate().connect([this] {
      // The callback is copied before it is called, so a handler that reassigns onSubmit does not
      // destroy the running one.
      if (auto submit = onSubmit) submit();
    });
    _column.pack_start(_entry, Gtk::PACK_SHRINK);
  } else {
    _view.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
    // Tab moves on to the next control rather than typing a tab.
    _view.set_accepts_tab(false);
    _view.set_input_purpose(_options.purpose);
    _view.set_input_hints(_options.hints);
    _view.set_left_margin(8);
    _view.set_right_margin(8);
    _view.set_top_margin(6);
    _view.set_bottom_margin(6);
    _view.get_buffer()->signal_changed().connect([this] { reportChange(); });
    int lineWidth = 0, lineHeight = 0;
    // Measures one line's height in the view's font; with 17 pixels and maxLines 4 the box is held
    // at 80 pixels, the 12 matching the 6-pixel top and bottom margins set above.
    _view.create_pango_layout("Xg")->get_pixel_size(lineWidth, lineHeight);
    _viewScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    _viewScroll.set_min_content_height(lineHeight * _options.maxLines + 12);
    _viewScroll.set_max_content_height(lineHeight * _options.maxLines + 12);
    _viewScroll.set_propagate_natural_height(true);
    _viewScroll.set_shadow_type(Gtk::SHADOW_IN);
    _viewScroll.get_style_context()->add_class("text-field-multiline");
    _viewScroll.add(_view);
    _viewHint.set_text(_options.hint);
    _viewHint.set_xalign(0);
    _viewHint.set_yalign(0);
    _viewHint.set_halign(Gtk::ALIGN_START);
    _viewHint.set_valign(Gtk::ALIGN_START);
    _viewHint.set_margin_start(10);
    _viewHint.set_margin_top(7);
    _viewHint.get_style_context()->add_class("text-field-hint");
    _viewHint.set_no_show_all(true);
    _viewOverlay.add(_viewScroll);
    _viewOverlay.add_overlay(_viewHint);
    // Pass-through lets clicks on the hint reach the text view underneath.
    _viewOverlay.set_overlay_pass_through(_viewHint, true);
    updatePlaceholder();
    _column.pack_start(_viewOverlay, Gtk::PACK_SHRINK);
  }

  edit.signal_button_press_event().connect(
      [this](GdkEventButton* event) {
        if (event->button == GDK_BUTTON_PRIMARY) {
          if (auto tap = onTap) tap();
        }
        // No menu at all for a hidden read-only text.
        return event->button == GDK_BUTTON_SECONDARY && _hidden && _readOnly;
      },
      false);
  // The menu key is blocked in the same case.
  edit.signal_popup_menu().connect([this] { return _hidden && _readOnly; }, false);
  if (!multiLine()) {
    _entry.signal_populate_popup().connect([this](Gtk::Menu* menu) { onPopulatePopup(menu); });
  } else {
    _view.signal_populate_popup().connect([this](Gtk::Widget* popup) { onPopulatePopup(popup); });
  }

  _error.set_xalign(0);
  _error.set_line_wrap(true);
  _error.get_style_context()->add_class("text-field-error");
  _error.set_no_show_all(true);
  _column.pack_start(_error, Gtk::PACK_SHRINK);

  // Applied after the widgets exist, so the entry or view gets its editable and sensitive state.
  setReadOnly(_options.readOnly);
  setEnabled(_options.enabled);
  add(_column);
  _column.show();
  edit.show();
}

Gtk::Widget& TextFieldWidget::editor() {
  if (multiLine()) return _view;
  return _entry;
}

void TextFieldWidget::applyFont(Gtk::Widget& widget) const {
  // Single-line fields are always bold; no provider is made when the field is neither bold nor
  // resized.
  const bool bold = _options.bold || !multiLine();
  if (!bold && _options.fontSizePt <= 0) return;
  std::ostringstream css;
  css << "* {";
  if (bold) css << " font-weight: bold;";
  if (_options.fontSizePt > 0) css << " font-size: " << _options.fontSizePt << "pt;";
  css << " }";
  auto provider = Gtk::CssProvider::create();
  provider->load_from_data(css.str());
  widget.get_style_context()->add_provider(provider, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

std::string TextFieldWidget::text() const {
  if (multiLine()) return _view.get_buffer()->get_text();
  return _entry.get_text();
}

void TextFieldWidget::update(const TextInput& model, const std::optional<std::string>& errorText) {
  // Skipping an equal text keeps the cursor where the person is typing.
  if (text() != model.text) {
    _updating = true;
    const int length = static_cast<int>(Glib::ustring(model.text).length());
    const int start = clampIndex(model.selectionStart, length);
    const int end = clampIndex(model.selectionEnd, length);
    if (multiLine()) {
      auto buffer = _view.get_buffer();
      buffer->set_text(model.text);
      // The insert mark goes to end and the bound to start, so the cursor lands at selectionEnd.
      buffer->select_range(buffer->get_iter_at_offset(end), buffer->get_iter_at_offset(start));
    } else {
      _entry.set_text(model.text);
      // Equal offsets mean a bare cursor with no selection.
      if (start == end) {
        _entry.set_position(end);
      } else {
        _entry.select_region(start, end);
      }
    }
    updatePlaceholder();
    _updating = false;
  }
  setErrorText(errorText);
}

int TextFieldWidget::applyMask(const Glib::ustring& edited, int cursor, const char* signal) {
  // While the code sets text itself, the signal passes on to the entry untouched.
  if (_updating) return cursor;
  // The edit is made here, through the mask, in place of the entry's own.
  g_signal_stop_emission_by_name(_entry.gobj(), signal);
  TextInput typed;
  typed.text = edited;
  typed.selectionStart = typed.selectionEnd = cursor;
  const TextInput masked = _options.mask->apply(typed);
  _updating = true;
  // set_text emits its own delete and insert signals; _updating lets them through and keeps
  // reportChange silent, which then reports once below.
  _entry.set_text(masked.text);
  _entry.set_position(masked.selectionEnd);
  _updating = false;
  reportChange();
  return masked.selectionEnd;
}

void TextFieldWidget::reportChange() {
  if (_updating) return;
  std::string current = text();
  // The entry enforces maxLength itself through set_max_length; a text view does not, so it is cut
  // here by characters.
  if (_options.maxLength > 0 && multiLine()) {
    Glib::ustring chars(current);
    if (static_cast<int>(chars.length()) > _options.maxLength) {
      current = chars.substr(0, static_cast<size_t>(_options.maxLength));
    }
  }
  if (_options.formatter) current = _options.formatter(current);
  // Comparing with the widget decides whether to write back: a formatter turning "ab" into "AB"
  // writes "AB" with the cursor at 2, and update's _updating stops that write from re-entering
  // here.
  if (current != text()) {
    // The formatted or shortened text replaces what was typed; the cursor
    // goes to its end.
    TextInput rewritten;
    rewritten.setText(current);
    const int length = static_cast<int>(Glib::ustring(current).length());
    rewritten.selectionStart = rewritten.selectionEnd = length;
    update(rewritten, std::nullopt);
  }
  updatePlaceholder();

  // The selection is read from the widget after any rewrite, so it matches the reported text.
  TextInput value;
  value.text = std::move(current);
  if (multiLine()) {
    auto buffer = _view.get_buffer();
    Gtk::TextIter start, end;
    if (buffer->get_selection_bounds(start, end)) {
      value.selectionStart = start.get_offset();
      value.selectionEnd = end.get_offset();
    } else {
      // Without a selection both ends sit at the insert mark, the cursor.
      value.selectionStart = value.selectionEnd = buffer->get_insert()->get_iter().get_offset();
    }
  } else {
    int start = 0, end = 0;
    if (_entry.get_selection_bounds(start, end)) {
      value.selectionStart = start;
      value.selectionEnd = end;
    } else {
      value.selectionStart = value.selectionEnd = _entry.get_position();
    }
  }
  if (auto changed = onChanged) changed(value);
}

void TextFieldWidget::setEnabled(bool enabled) { editor().set_sensitive(enabled); }

void TextFieldWidget::setReadOnly(bool readOnly) {
  _readOnly = readOnly;
  if (multiLine()) {
    _view.set_editable(!readOnly);
    _view.set_cursor_visible(!readOnly);
  } else {
    _entry.set_editable(!readOnly);
  }
}

void TextFieldWidget::setLabel(const std::string& label) {
  _label.set_text(label);
  _label.set_visible(!label.empty());
}

void TextFieldWidget::setErrorText(const std::optional<std::string>& errorText) {
  const bool show = errorText && !errorText->empty();
  // The text is only reset when it changed, so repeated redraws do not relayout the line.
  if (show && _error.get_text() != *errorText) _error.set_text(*errorText);
  _error.set_visible(show);
  // The error belongs to the field: a screen reader says it with the field.
  auto accessible = editor().get_accessible();
  const std::string spoken = show ? *errorText : std::string();
  if (accessible->get_description() != spoken) accessible->set_description(spoken);
  AtkRelationSet* relations = atk_object_ref_relation_set(accessible->gobj());
  AtkObject* errorLine = _error.get_accessible()->gobj();
  // Testing the relation first keeps repeated calls from adding it twice.
  const bool tied =
      atk_relation_set_contains_target(relations, ATK_RELATION_DESCRIBED_BY, errorLine);
  // atk_object_ref_relation_set returns a reference, which is released here.
  g_object_unref(relations);
  if (show && !tied) {
    atk_object_add_relationship(accessible->gobj(), ATK_RELATION_DESCRIBED_BY, errorLine);
    atk_object_add_relationship(errorLine, ATK_RELATION_DESCRIPTION_FOR, accessible->gobj());
  } else if (!show && tied) {
    atk_object_remove_relationship(accessible->gobj(), ATK_RELATION_DESCRIBED_BY, errorLine);
    atk_object_remove_relationship(errorLine, ATK_RELATION_DESCRIPTION_FOR, accessible->gobj());
  }
  // In a multi-line field the error class goes on the scrolled frame, which draws the border.
  auto context = multiLine() ? _viewScroll.get_style_context() : _entry.get_style_context();
  if (show) {
    context->add_class("error");
  } else {
    context->remove_class("error");
  }
}

void TextFieldWidget::setTextHidden(bool hidden) {
  // Fields that are not obscured, or are multi-line, keep _hidden false.
  if (!_options.obscure || multiLine()) return;
  _hidden = hidden;
  _entry.set_visibility(!hidden);
  updateEyeIcon();
}

void TextFieldWidget::updateEyeIcon() {
  // The crossed-out eye shows while hidden; the tooltip names what a click will do.
  _entry.set_icon_from_icon_name(_hidden ? kHiddenIcon : kShownIcon, Gtk::ENTRY_ICON_SECONDARY);
  _entry.set_icon_tooltip_text(_hidden ? "Passwort anzeigen" : "Passwort verbergen",
                               Gtk::ENTRY_ICON_SECONDARY);
}

void TextFieldWidget::updatePlaceholder() {
  if (!multiLine()) return;
  // Mimics an entry placeholder: the hint shows only while the buffer is empty and a hint exists.
  _viewHint.set_visible(!_options.hint.empty() && _view.get_buffer()->size() == 0);
}

void TextFieldWidget::onPopulatePopup(Gtk::Widget* popup) const {
  PopupActions allowed;
  // Hidden text offers no copy or cut, so it cannot be taken out through the menu; paste and
  // select all remain only when editable.
  if (_hidden) {
    allowed.paste = allowed.selectAll = !_readOnly;
  } else {
    allowed.copy = allowed.selectAll = true;
    allowed.cut = allowed.paste = !_readOnly;
  }
  filterPopupMenu(popup, allowed);
}

void TextFieldWidget::focus() { editor().grab_focus(); }

}  // namespace vorlix

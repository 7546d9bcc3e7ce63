/*
 * Builds the Markdown editor page of an AdminMarkdownController. The title bar holds save and
 * preview, a strip of formatting buttons is built from C::formats(), and a text view sits below.
 * Typing sends the view's text and selection to the controller through onChanged. A format button
 * first writes the current selection into textController, then lets the controller apply the
 * format, and redraw writes the controller's text and selection back into the buffer. _updating
 * mutes the buffer's change handler while redraw writes, so the page's own writes do not return to
 * the controller.
 */
#include "ui/admin/gtk/admin_markdown_edit_page.h"

#include <atkmm/object.h>
#include <glibmm/ustring.h>

#include <algorithm>

#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered =
    registerScreen<AdminMarkdownEditPage, AdminMarkdownController>();

using C = AdminMarkdownController;
// Fixed height request, in pixels, for the strip of format buttons.
constexpr int kBarHeight = 46;

}  // namespace

AdminMarkdownEditPage::AdminMarkdownEditPage(std::shared_ptr<AdminMarkdownController> controller)
    : Page(controller),
      _appBar(controller->title, false, [this] { goBack(); }),
      _save("document-save-symbolic", "Speichern",
            [this] {
              if (auto* screen = controllerAs<C>()) screen->onSave();
            }),
      _preview("document-print-preview-symbolic", "Vorschau",
               [this] {
                 if (auto* screen = controllerAs<C>()) screen->onPreview();
               }),
      _bar(Gtk::ORIENTATION_HORIZONTAL, 2) {
  set_orientation(Gtk::ORIENTATION_VERTICAL);
  _save.get_accessible()->set_name("Speichern");
  _preview.get_accessible()->set_name("Vorschau");
  _appBar.addAction(_save);
  _appBar.addAction(_preview);
  pack_start(_appBar, Gtk::PACK_SHRINK);

  const auto& formats = C::formats();
  for (std::size_t i = 0; i < formats.size(); ++i) {
    const MarkdownFormat& format = formats[i];
    auto* button = Gtk::make_managed<Gtk::Button>();
    if (format.textButton) {
      button->set_label(format.label);
      button->get_accessible()->set_name(format.label);
    } else {
      button->set_image_from_icon_name(format.label, Gtk::ICON_SIZE_BUTTON);
      button->set_tooltip_text(format.tooltip);
      button->get_accessible()->set_name(format.tooltip);
    }
    button->set_relief(Gtk::RELIEF_NONE);
    // Each button captures its index, which onFormat passes to applyFormat in the order of
    // formats().
    button->signal_clicked().connect([this, i] { onFormat(i); });
    _bar.pack_start(*button, Gtk::PACK_SHRINK);
    _buttons.push_back(button);
  }
  _bar.set_margin_start(8);
  _bar.set_margin_end(8);
  // The strip scrolls sideways when the buttons are wider than the page, never vertically.
  _barScroll.set_policy(Gtk::POLICY_AUTOMATIC, Gtk::POLICY_NEVER);
  _barScroll.set_size_request(-1, kBarHeight);
  _barScroll.add(_bar);
  pack_start(_barScroll, Gtk::PACK_SHRINK);
  pack_start(_divider, Gtk::PACK_SHRINK);

  // The view takes all the height there is; no line heights are measured.
  _view.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  // Tab leaves the text for the buttons, as in every other field; Markdown
  // indents with spaces.
  _view.set_accepts_tab(false);
  _view.set_left_margin(12);
  _view.set_right_margin(12);
  _view.set_top_margin(8);
  _view.set_bottom_margin(8);
  _view.set_tooltip_text(C::kHint);
  _view.get_accessible()->set_name(C::kHint);
  _view.get_buffer()->signal_changed().connect([this] {
    if (_updating) return;
    if (auto* screen = controllerAs<C>()) screen->onChanged(viewInput());
  });
  _viewScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  _viewScroll.set_vexpand(true);
  _viewScroll.set_hexpand(true);
  _viewScroll.add(_view);
  pack_start(_viewScroll, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  redraw();
}

TextInput AdminMarkdownEditPage::viewInput() {
  auto buffer = _view.get_buffer();
  TextInput input;
  input.text = buffer->get_text();
  Gtk::TextIter start, end;
  // Offsets count characters. Without a selection both ends are the cursor, so a cursor after 5
  // characters gives 5..5.
  if (buffer->get_selection_bounds(start, end)) {
    input.selectionStart = start.get_offset();
    input.selectionEnd = end.get_offset();
  } else {
    input.selectionStart = input.selectionEnd = buffer->get_insert()->get_iter().get_offset();
  }
  return input;
}

void AdminMarkdownEditPage::onFormat(std::size_t index) {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  // The selection may have moved without a change of text.
  screen->textController = viewInput();
  screen->applyFormat(index);
  redraw();
  _view.grab_focus();
}

void AdminMarkdownEditPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  _appBar.setTitle(screen->title);
  _save.set_sensitive(screen->canSave());
  const TextInput& model = screen->textController;
  auto buffer = _view.get_buffer();
  // Only a text change rewrites the buffer; a model change that moves only the selection is not
  // applied.
  if (buffer->get_text() != model.text) {
    _updating = true;
    buffer->set_text(model.text);
    // Glib::ustring counts characters, not UTF-8 bytes. For a text of 4 characters, a selectionEnd
    // of 9 is clamped to 4.
    const int length = static_cast<int>(Glib::ustring(model.text).length());
    const int start = std::clamp(model.selectionStart, 0, length);
    const int end = std::clamp(model.selectionEnd, 0, length);
    // select_range takes the insert mark first, so the cursor lands at end and the selection bound
    // at start.
    buffer->select_range(buffer->get_iter_at_offset(end), buffer->get_iter_at_offset(start));
    _updating = false;
  }
}

}  // namespace vorlix

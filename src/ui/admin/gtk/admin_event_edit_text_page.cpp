/*
 * Builds the event text editor over an AdminEventEditTextController and keeps it in step with the
 * controller. The constructor lays out three cards: the group, the general data (name, read-only
 * date, short description) and a rendered description. Edits and button presses go back to the
 * controller. redraw is the one path from controller state into the widgets. It runs once at the
 * end of the constructor, and allowEdit switches every editable part on or off. Actions whose
 * result must be run go through runOnScreen.
 */
#include "ui/admin/gtk/admin_event_edit_text_page.h"

#include <atkmm/object.h>

#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

// Registration happens as a side effect of static initialization; the variable is never read,
// hence maybe_unused.
[[maybe_unused]] const bool registered =
    registerScreen<AdminEventEditTextPage, AdminEventEditTextController>();

using C = AdminEventEditTextController;

// An icon-only button shows no text, so the same name goes to both the tooltip and the accessible
// name. redraw calls this each time the description action switches between edit and preview.
void nameButton(ButtonIcon& button, const std::string& icon, const std::string& name) {
  button.setIcon(icon);
  button.set_tooltip_text(name);
  button.get_accessible()->set_name(name);
}

}  // namespace

template <class Action>
void AdminEventEditTextPage::runOnScreen(Action action) {
  // Does nothing when controllerAs yields no controller. Otherwise the action picks a handler and
  // its result goes to run, so every button reaches the controller the same way.
  if (auto* screen = controllerAs<C>()) screen->run(action(*screen));
}

AdminEventEditTextPage::AdminEventEditTextPage(
    std::shared_ptr<AdminEventEditTextController> controller)
    : Page(controller),
      _frame(*this, {.title = C::kTitle,
                     .onBack = [this] { goBack(); },
                     .spacing = 8,
                     .error = PageFrameOptions::ErrorPlace::footer,
                     .footer = true}),
      _refresh("view-refresh-symbolic", C::kRefresh,
               [this] { runOnScreen([](C& s) { return s.onRefresh(); }); }),
      _groupCard(""),
      _generalCard(C::kGeneralTitle),
      _generalColumn(Gtk::ORIENTATION_VERTICAL, 10),
      _name(TextFieldOptions{.label = controller->nameLabel(),
                             .hint = C::kNameHint,
                             .maxLength = C::kNameMaxLength,
                             .hints = Gtk::INPUT_HINT_UPPERCASE_SENTENCES}),
      _dateRow(Gtk::ORIENTATION_HORIZONTAL, 8),
      _date(
          TextFieldOptions{.label = C::kDate, .hint = C::kDate, .readOnly = true, .maxWidth = 300}),
      _dateEdit("x-office-calendar-symbolic", "Datum ändern",
                [this] { runOnScreen([](C& s) { return s.onDateOpen(); }); }),
      _shortDescription(TextFieldOptions{.label = C::kShortDescription,
                                         .hint = C::kShortDescription,
                                         .maxLines = 4,
                                         .maxLength = C::kShortDescriptionMaxLength,
                                         .hints = Gtk::INPUT_HINT_UPPERCASE_SENTENCES}),
      _descriptionCard(""),
      _descriptionAction("document-edit-symbolic", "", [this] {
        // Not routed through runOnScreen because the preview branch hands nothing to run; only the
        // edit branch does.
        auto* screen = controllerAs<C>();
        if (!screen) return;
        if (screen->allowEdit()) {
          screen->run(screen->onDescriptionEdit());
        } else {
          screen->onDescriptionPreview();
        }
      }) {
  _refresh.get_accessible()->set_name(C::kRefresh);
  _frame.appBar().addAction(_refresh);
  Gtk::Box& content = _frame.content();

  _groupIcon.set_from_icon_name("system-users-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _groupTile = CardWidget::listTileTitle(C::kGroupTitle, controller->group.name, &_groupIcon);
  _groupMark = std::make_unique<ReadOnlyMark>(*_groupTile);
  _groupCard.setTitleWidget(*_groupMark);
  content.pack_start(_groupCard, Gtk::PACK_SHRINK);

  _name.editor().get_accessible()->set_name(C::kNameHint);
  // Each change goes straight to the controller; the shown text comes back through update in
  // redraw.
  _name.onChanged = [this](const TextInput& value) {
    if (auto* screen = controllerAs<C>()) screen->onTitleChanged(value);
  };
  _name.onSubmit = [this] {
    if (auto* screen = controllerAs<C>()) screen->onTitleChanged(screen->name);
  };
  _generalColumn.pack_start(_name, Gtk::PACK_SHRINK);
  _date.editor().get_accessible()->set_name(C::kDate);
  // At most 300 pixels wide, at the start of the row with its button beside it.
  _date.set_size_request(300, -1);
  _date.set_halign(Gtk::ALIGN_START);
  _date.set_hexpand(false);
  _dateRow.pack_start(_date, Gtk::PACK_SHRINK);
  _dateEdit.get_accessible()->set_name("Datum ändern");
  _dateEdit.set_valign(Gtk::ALIGN_END);
  _dateEdit.set_halign(Gtk::ALIGN_START);
  // Its content shows; the redraw shows or hides the button.
  _dateEdit.show_all();
  _dateEdit.set_no_show_all(true);
  _dateRow.pack_start(_dateEdit, Gtk::PACK_SHRINK);
  _generalColumn.pack_start(_dateRow, Gtk::PACK_SHRINK);
  _shortDescription.editor().get_accessible()->set_name(C::kShortDescription);
  _shortDescription.onChanged = [this](const TextInput& value) {
    if (auto* screen = controllerAs<C>()) screen->onShortDescriptionChanged(value);
  };
  _generalColumn.pack_start(_shortDescription, Gtk::PACK_SHRINK);
  _generalCard.setChild(_generalColumn);
  content.pack_start(_generalCard, Gtk::PACK_SHRINK);

  _descriptionCard.setTitleWidget(
      *CardWidget::listTileTitle(C::kDescriptionTitle, "", nullptr, &_descriptionAction));
  _descriptionFrame.set_shadow_type(Gtk::SHADOW_IN);
  _descriptionFrame.set_size_request(-1, 220);
  _description.setTabStop(false);
  _descriptionFrame.add(_description);
  _descriptionCard.setChild(_descriptionFrame);
  content.pack_start(_descriptionCard, Gtk::PACK_SHRINK);

  // The submit button must take part in the show_all below; redraw then hides it when editing is
  // not allowed.
  _submit.set_no_show_all(false);
  _frame.footer().pack_start(_submit, Gtk::PACK_SHRINK);
  // show_all comes first, then redraw. show_all skips the widgets marked no_show_all, and redraw
  // then sets each conditional widget from the controller.
  show_all();
  redraw();
}

void AdminEventEditTextPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  showResponse(_frame, screen->response);
  // One flag drives the group mark, both text fields, the date button, the description action and
  // the submit button, so they always agree on whether the event can be edited.
  const bool editable = screen->allowEdit();

  _groupMark->setAllowed(editable);
  _name.setLabel(screen->nameLabel());
  _name.update(screen->name);
  _name.setReadOnly(!editable);
  _date.update(TextInput{screen->dateText(), 0, 0});
  _dateEdit.set_visible(editable);
  _shortDescription.update(screen->shortDescription);
  _shortDescription.setReadOnly(!editable);

  if (editable) {
    nameButton(_descriptionAction, "document-edit-symbolic", "Beschreibung bearbeiten");
  } else {
    nameButton(_descriptionAction, "document-print-preview-symbolic", "Beschreibung anzeigen");
  }
  // The markdown view renders again only when the text differs from the last one rendered, so
  // redraws caused by typing elsewhere leave it alone. The flag forces the first render even when
  // the description equals the cache's initial value.
  if (!_descriptionShown || screen->description() != _shownDescription) {
    _shownDescription = screen->description();
    _descriptionShown = true;
    _description.setMarkdown(_shownDescription);
  }

  _submit.set_visible(editable);
  const std::string label = screen->submitLabel();
  // The handler is passed again on every redraw along with the enabled and busy state. The
  // accessible name follows the label because the controller supplies the label and it can change.
  _submit.update(
      screen->allowSubmit(), screen->response.isBusy,
      [this] { runOnScreen([](C& s) { return s.onSubmit(); }); }, label);
  _submit.get_accessible()->set_name(label);
}

}  // namespace vorlix

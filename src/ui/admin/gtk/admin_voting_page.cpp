/*
 * Builds the voting editor of an AdminVotingController and switches it between a read-only view
 * and an edit mode chosen by the controller's editMode. The constructor lays out every card once.
 * redraw then shows or hides title-bar actions and cards, and hands over to redrawMainData,
 * redrawDates, redrawDescription and redrawOptions. Each of these sets _updating while writing
 * widgets, so change signals do not call back into the controller. Options appear as
 * AdminVotingOptionBox widgets, rebuilt only when their shape or the mode changes; they report
 * edits, moves, deletes and drops through callbacks keyed by localKey.
 */
#include "ui/admin/gtk/admin_voting_page.h"

#include <atkmm/object.h>
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/menuitem.h>

#include <algorithm>

#include "objects/voting_type.h"
#include "ui/admin/gtk/admin_style.h"
#include "ui/gtk/page_registry.h"
#include "ui/window.h"
#include "utils/s_utils.h"
#include "widgets/discard_children.h"
#include "widgets/drop_down_name.h"
#include "widgets/selectable_text.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

// Registers the page for AdminVotingController during static initialisation.
[[maybe_unused]] const bool registered = registerScreen<AdminVotingPage, AdminVotingController>();

using C = AdminVotingController;
// Drag type of an option box; its data is the option's localKey.
constexpr const char* kDragTarget = "VORLIX_ADMIN_OPTION";

// Sets the icon, and uses one text for both the tooltip and the accessible name.
void setIconButton(ButtonIcon& button, const char* icon, const std::string& name) {
  button.setIcon(icon);
  button.set_tooltip_text(name);
  button.get_accessible()->set_name(name);
}

// Called again on each redraw; adding a class that is already present changes nothing.
Gtk::Label& heading(Gtk::Label& label, const std::string& text) {
  label.set_text(text);
  label.set_xalign(0);
  label.get_style_context()->add_class("admin-small");
  return label;
}

// Read-only values stay selectable for copying and wrap instead of widening the page.
void valueLabel(Gtk::Label& label) {
  label.set_xalign(0);
  makeSelectableText(label);
  wrapText(label);
}

TextFieldOptions fieldOptions(std::string label, std::string hint, int maxLines, int maxLength,
                              bool bold = false) {
  TextFieldOptions options;
  options.label = std::move(label);
  options.hint = std::move(hint);
  options.maxLines = maxLines;
  options.maxLength = maxLength;
  options.bold = bold;
  return options;
}

TextFieldOptions linkOptions() {
  // A two-line URL field of at most 400 characters, with no hint.
  TextFieldOptions options = fieldOptions("Webseite mit zusätzlichen Informationen", "", 2, 400);
  options.purpose = Gtk::INPUT_PURPOSE_URL;
  return options;
}

TextFieldOptions shortDescriptionOptions() {
  TextFieldOptions options = fieldOptions("", "Kurze Zusatzinformationen", 10, 500);
  options.hints = Gtk::INPUT_HINT_UPPERCASE_SENTENCES;
  return options;
}

// Names the action the status button starts; any other status gets the plain "Status".
std::string statusAction(const std::string& status) {
  if (status == "idle") return "Abstimmung starten";
  if (status == "open") return "Abstimmung beenden";
  if (status == "closed") return "Abstimmung auszählen";
  if (status == "finished") return "Ergebnisse anzeigen";
  return "Status";
}

}  // namespace

// One option: its number, and either its three fields with the confirm
// button (while it is edited) or its texts with the move, edit and delete
// buttons.
class AdminVotingOptionBox : public Gtk::EventBox {
 public:
  // changed carries all three texts with submit true from the confirm button and false on each
  // keystroke. move gets -1 for up and +1 for down.
  struct Actions {
    std::function<void(bool submit, std::string link, std::string description, std::string title)>
        changed;
    std::function<void()> startEdit;
    std::function<void()> remove;
    std::function<void(int delta)> move;
  };

  AdminVotingOptionBox(const VotingOption& option, std::size_t index, std::size_t count,
                       bool editMode, Actions actions)
      : localKey(option.localKey),
        _actions(std::move(actions)),
        _column(Gtk::ORIENTATION_VERTICAL, 6),
        _head(Gtk::ORIENTATION_HORIZONTAL, 4),
        _titleField(fieldOptions("Titel", "", 2, 400, true)),
        _descriptionField(fieldOptions("Beschreibung", "", 4, 4000)),
        _linkField(linkOptions()),
        _confirm("emblem-ok-symbolic", "", [this] { report(true); }),
        _up("go-up-symbolic", "", [this] { _actions.move(-1); }),
        _down("go-down-symbolic", "", [this] { _actions.move(+1); }),
        _startEdit("document-edit-symbolic", "", [this] { _actions.startEdit(); }),
        _remove("user-trash-symbolic", "", [this] { _actions.remove(); }) {
    // index counts from 0, so index 2 shows "3", and an unnamed option is called "Position 3" in
    // its button names.
    const std::string number = std::to_string(index + 1);
    const std::string name = option.name.empty() ? "Position " + number : option.name;
    _frame.get_style_context()->add_class(option.edit ? "admin-option-edit" : "admin-option");
    get_accessible()->set_name("Position " + number + ": " + option.name);
    _number.set_text(number);
    _number.get_style_context()->add_class("admin-option-number");
    _number.get_accessible()->set_name("Nummer " + number);
    _head.pack_end(_number, Gtk::PACK_SHRINK);
    _column.set_margin_top(6);
    _column.set_margin_bottom(6);
    _column.set_margin_start(10);
    _column.set_margin_end(10);
    _column.pack_start(_head, Gtk::PACK_SHRINK);
    if (option.edit) {
      TextInput title;
      title.setText(option.name);
      _titleField.update(title);
      TextInput description;
      description.setText(option.clientData.shortDescription);
      _descriptionField.update(description);
      TextInput link;
      link.setText(option.clientData.linkUrl.empty() ? "https://" : option.clientData.linkUrl);
      _linkField.update(link);
      for (TextFieldWidget* field : {&_titleField, &_descriptionField, &_linkField}) {
        // Every keystroke in any of the three fields reports all three texts, with submit false.
        field->onChanged = [this](const TextInput&) { report(false); };
        _column.pack_start(*field, Gtk::PACK_SHRINK);
      }
      setIconButton(_confirm, "emblem-ok-symbolic", "Position " + number + " übernehmen");
      _confirm.get_style_context()->add_class("admin-status-green");
      _head.pack_end(_confirm, Gtk::PACK_SHRINK);
    } else {
      _title.set_text(option.name);
      valueLabel(_title);
      _title.get_style_context()->add_class("admin-option-title");
      _head.pack_start(_title, Gtk::PACK_EXPAND_WIDGET);
      if (!option.clientData.shortDescription.empty()) {
        _description.set_text(option.clientData.shortDescription);
        valueLabel(_description);
        _column.pack_start(_description, Gtk::PACK_SHRINK);
      }
      if (!option.clientData.linkUrl.empty()) {
        _link.set_text(option.clientData.linkUrl);
        valueLabel(_link);
        _link.get_style_context()->add_class("admin-link");
        _column.pack_start(_link, Gtk::PACK_SHRINK);
      }
      // Move, edit and delete buttons appear only while the page is in edit mode and this option
      // is not itself being edited.
      if (editMode) {
        setIconButton(_up, "go-up-symbolic", name + " nach oben (Alt+Pfeil hoch)");
        setIconButton(_down, "go-down-symbolic", name + " nach unten (Alt+Pfeil runter)");
        setIconButton(_startEdit, "document-edit-symbolic", name + " bearbeiten");
        setIconButton(_remove, "user-trash-symbolic", name + " löschen");
        _remove.get_style_context()->add_class("admin-status-red");
        // With 3 options, index 0 has up disabled and index 2 has down disabled.
        _up.set_sensitive(index > 0);
        _down.set_sensitive(index + 1 < count);
        for (ButtonIcon* button : {&_up, &_down, &_startEdit, &_remove})
          _buttons.pack_start(*button, Gtk::PACK_SHRINK);
        _head.pack_end(_buttons, Gtk::PACK_SHRINK);
      }
    }
    _frame.add(_column);
    // An input window only: drag and drop need one, and the box draws
    // nothing of its own.
    set_visible_window(false);
    add(_frame);
    show_all();
  }

  // Used by the page to match a rebuilt box with a pending focus.
  const std::string localKey;

  // Falls back to the down button when up is disabled, for example after a move to the top, so the
  // focus stays on a working button.
  void focusMove(bool up) { (up && _up.get_sensitive() ? _up : _down).grab_focus(); }
  // Once the box has its place, the body scrolls to it and its title field
  // takes the focus.
  void revealWhenPlaced(Gtk::Widget& content, Glib::RefPtr<Gtk::Adjustment> scroll) {
    // Connected to run after the default handler, so the allocation is final. done limits the work
    // to the first allocation. translate_coordinates gives the box's top in content coordinates,
    // and clamp_page scrolls just far enough to show y..y+height. The title field takes the focus
    // at idle, after this layout pass.
    signal_size_allocate().connect(
        [this, &content, scroll, done = false](Gtk::Allocation& allocation) mutable {
          if (done) return;
          done = true;
          int x = 0;
          int y = 0;
          if (translate_coordinates(content, 0, 0, x, y))
            scroll->clamp_page(y, y + allocation.get_height());
          Glib::signal_idle().connect_once(sigc::mem_fun(_titleField, &TextFieldWidget::focus));
        },
        true);
  }

 private:
  void report(bool submit) {
    // All three texts are sent at once, so the controller gets the whole option on every report.
    _actions.changed(submit, _linkField.text(), _descriptionField.text(), _titleField.text());
  }

  Actions _actions;
  Gtk::Frame _frame;
  Gtk::Box _column;
  Gtk::Box _head;
  Gtk::Box _buttons;
  Gtk::Label _number;
  Gtk::Label _title;
  Gtk::Label _description;
  Gtk::Label _link;
  TextFieldWidget _titleField;
  TextFieldWidget _descriptionField;
  TextFieldWidget _linkField;
  ButtonIcon _confirm;
  ButtonIcon _up;
  ButtonIcon _down;
  ButtonIcon _startEdit;
  ButtonIcon _remove;
};

template <class Action>
void AdminVotingPage::runOnScreen(Action action) {
  // Does nothing when there is no AdminVotingController behind the page; otherwise run takes the
  // task the action returns.
  if (auto* screen = controllerAs<C>()) screen->run(action(*screen));
}

// scrollKey passes the controller's scrollBodyKey to the frame.
AdminVotingPage::AdminVotingPage(std::shared_ptr<AdminVotingController> controller)
    : Page(controller),
      _frame(*this, {.title = C::kTitle,
                     .onBack = [this] { goBack(); },
                     .scrollKey = controller->scrollBodyKey,
                     .spacing = 8,
                     .error = PageFrameOptions::ErrorPlace::aboveBody}),
      _save("document-save-symbolic", "Speichern",
            [this] { runOnScreen([](C& s) { return s.onVotingSave(false); }); }),
      _refresh("view-refresh-symbolic", "Aktualisieren",
               [this] { runOnScreen([](C& s) { return s.requestVotingDetails(); }); }),
      _edit("document-edit-symbolic", "Bearbeiten",
            [this] {
              if (auto* screen = controllerAs<C>()) screen->setEditMode();
            }),
      _statusRow(Gtk::ORIENTATION_HORIZONTAL, 12),
      _statusButton("media-playback-start-symbolic", "",
                    [this] { runOnScreen([](C& s) { return s.onVotingStatusChang(); }); }),
      _mainColumn(Gtk::ORIENTATION_VERTICAL, 6),
      _titleField(fieldOptions("", "Überschrift der Abstimmung", 1, 200, true)),
      _shortField(shortDescriptionOptions()),
      _datesRow(Gtk::ORIENTATION_HORIZONTAL, 24),
      _startColumn(Gtk::ORIENTATION_VERTICAL, 4),
      _endColumn(Gtk::ORIENTATION_VERTICAL, 4),
      _descriptionCard(""),
      _descriptionButton("document-edit-symbolic", "",
                         [this] {
                           auto* screen = controllerAs<C>();
                           if (!screen) return;
                           // In edit mode the description button opens the editor; in the
                           // read-only view it opens the preview.
                           if (screen->editMode) {
                             screen->run(screen->onVotingDescriptionEdit());
                           } else {
                             screen->onDescriptionPreview();
                           }
                         }),
      _addOption("list-add-symbolic", "Position hinzufügen",
                 [this] {
                   if (auto* screen = controllerAs<C>()) screen->onAddVotingOption();
                 }),
      _optionsColumn(Gtk::ORIENTATION_VERTICAL, 8),
      _optionBoxes(Gtk::ORIENTATION_VERTICAL, 8),
      _addOptionBelow("Position hinzufügen", [this] {
        if (auto* screen = controllerAs<C>()) screen->onAddVotingOption();
      }) {
  installAdminStyle();
  // The body follows the focus, so every control is reached by Tab.
  _frame.content().set_focus_vadjustment(_frame.scroll().get_vadjustment());
  // Title-bar actions: the redraw shows the ones that apply.
  for (ButtonIcon* action : {&_save, &_refresh, &_edit}) {
    // Each action's accessible name is copied from its tooltip.
    action->get_accessible()->set_name(action->get_tooltip_text());
    // show_all comes before set_no_show_all, so the button's children are visible while later
    // show_all calls leave the button itself to redraw.
    action->show_all();
    action->set_no_show_all(true);
    _frame.appBar().addAction(*action);
  }
  _menuButton.set_image_from_icon_name("open-menu-symbolic", Gtk::ICON_SIZE_BUTTON);
  _menuButton.set_relief(Gtk::RELIEF_NONE);
  _menuButton.set_tooltip_text("Menü");
  _menuButton.get_accessible()->set_name("Menü");
  _menuButton.set_valign(Gtk::ALIGN_CENTER);
  // The import item is kept so that redraw can hide it; the export item is always shown.
  _importItem = Gtk::make_managed<Gtk::MenuItem>(C::kImport);
  _importItem->signal_activate().connect(
      [this] { runOnScreen([](C& s) { return s.onImportVoting(); }); });
  auto* exportItem = Gtk::make_managed<Gtk::MenuItem>(C::kExport);
  exportItem->signal_activate().connect(
      [this] { runOnScreen([](C& s) { return s.onExportVoting(); }); });
  _menu.append(*_importItem);
  _menu.append(*exportItem);
  _menu.show_all();
  // Stays hidden by later show_all calls unless redraw shows it.
  _importItem->set_no_show_all(true);
  _menuButton.set_popup(_menu);
  _frame.appBar().addAction(_menuButton);
  auto& content = _frame.content();

  _eventIcon.set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  // Kept so that redraw can set the event's name and date.
  _eventTile = CardWidget::listTileTitle(controller->event->name, "", &_eventIcon, nullptr);
  _eventCard.setTitleWidget(*_eventTile);
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);

  // Status (read-only mode).
  _statusLabel.set_text("Status");
  _statusRow.pack_start(_statusLabel, Gtk::PACK_SHRINK);
  _statusRow.pack_start(_statusButton, Gtk::PACK_SHRINK);
  _statusText.set_xalign(0);
  _statusRow.pack_start(_statusText, Gtk::PACK_SHRINK);
  _statusCard.setChild(_statusRow);
  _statusCard.show_all();
  _statusCard.set_no_show_all(true);
  content.pack_start(_statusCard, Gtk::PACK_SHRINK);

  // Main data: a heading, then the field (edit mode) or the value.
  _titleField.onChanged = [this](const TextInput& value) {
    // Ignored while a redraw writes the field.
    if (auto* screen = controllerAs<C>(); screen && !_updating) screen->onVotingTitleChanged(value);
  };
  _titleField.editor().get_accessible()->set_name("Überschrift");
  _shortField.onChanged = [this](const TextInput& value) {
    if (auto* screen = controllerAs<C>(); screen && !_updating)
      screen->onVotingShortDescriptionChanged(value);
  };
  _shortField.editor().get_accessible()->set_name("Zusatzinfo");
  // Each combo entry has the type as id and its title as text.
  for (const auto& [type, title] : VotingType::types()) _typeCombo.append(type, title);
  nameDropDown(_typeCombo, "Art der Abstimmung",
               [this] { return _typeCombo.get_active_text().raw(); });
  // An empty active id, as after unset_active, reaches nothing.
  _typeCombo.signal_changed().connect([this] {
    auto* screen = controllerAs<C>();
    if (!screen || _updating) return;
    const Glib::ustring type = _typeCombo.get_active_id();
    if (!type.empty()) screen->onVotingTypeChanged(type);
  });
  valueLabel(_titleText);
  _titleText.get_style_context()->add_class("admin-option-title");
  valueLabel(_shortText);
  valueLabel(_typeText);
  // Both the field and the text form of each value are packed; redrawMainData makes only one of
  // each pair visible.
  for (Gtk::Widget* widget : std::initializer_list<Gtk::Widget*>{
           &_titleHeading, &_titleField, &_titleText, &_shortHeading, &_shortField, &_shortText,
           &_typeHeading, &_typeCombo, &_typeText}) {
    _mainColumn.pack_start(*widget, Gtk::PACK_SHRINK);
  }
  heading(_startHeading, "Automatisch starten");
  heading(_endHeading, "Automatisch beenden");
  nameDropDown(_startCombo, "Automatisch starten",
               [this] { return _startCombo.get_active_text().raw(); });
  nameDropDown(_endCombo, "Automatisch beenden",
               [this] { return _endCombo.get_active_text().raw(); });
  // Both date combos lead to onDateChosen, which ignores changes made during a redraw.
  _startCombo.signal_changed().connect([this] { onDateChosen(true); });
  _endCombo.signal_changed().connect([this] { onDateChosen(false); });
  valueLabel(_startText);
  valueLabel(_endText);
  _startColumn.pack_start(_startHeading, Gtk::PACK_SHRINK);
  _startColumn.pack_start(_startCombo, Gtk::PACK_SHRINK);
  _startColumn.pack_start(_startText, Gtk::PACK_SHRINK);
  _endColumn.pack_start(_endHeading, Gtk::PACK_SHRINK);
  _endColumn.pack_start(_endCombo, Gtk::PACK_SHRINK);
  _endColumn.pack_start(_endText, Gtk::PACK_SHRINK);
  _datesRow.pack_start(_startColumn, Gtk::PACK_SHRINK);
  _datesRow.pack_start(_endColumn, Gtk::PACK_SHRINK);
  _mainColumn.pack_start(_datesRow, Gtk::PACK_SHRINK);
  _periodError.set_xalign(0);
  // Uses the theme's "error" style class.
  _periodError.get_style_context()->add_class("error");
  _mainColumn.pack_start(_periodError, Gtk::PACK_SHRINK);
  _mainCard.setChild(_mainColumn);
  content.pack_start(_mainCard, Gtk::PACK_SHRINK);

  _descriptionCard.setTitleWidget(
      *CardWidget::listTileTitle("Hintergrundinformationen", "", nullptr, &_descriptionButton));
  _descriptionScroll.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  _descriptionScroll.set_overlay_scrolling(false);
  _descriptionScroll.get_style_context()->add_class("admin-option");
  _descriptionView.setTabStop(false);
  _descriptionScroll.add(_descriptionView);
  // Links in the description open through the controller's window, when there is one.
  _descriptionView.onLink = [this](const std::string& url) {
    if (auto* screen = controllerAs<C>(); screen && screen->window())
      screen->window()->openUrl(url);
  };
  _descriptionCard.setChild(_descriptionScroll);
  content.pack_start(_descriptionCard, Gtk::PACK_SHRINK);

  _addOption.get_accessible()->set_name("Position hinzufügen");
  _addOption.show_all();
  _addOption.set_no_show_all(true);
  // The tile is kept so that redrawOptions can mark it with a star.
  _optionsTile = CardWidget::listTileTitle("Abstimmbare Positionen", "", nullptr, &_addOption);
  _optionsCard.setTitleWidget(*_optionsTile);
  _optionBoxes.get_accessible()->set_name("Abstimmbare Positionen");
  _optionsColumn.pack_start(_optionBoxes, Gtk::PACK_SHRINK);
  _addOptionBelow.set_halign(Gtk::ALIGN_START);
  _addOptionBelow.show_all();
  _addOptionBelow.set_no_show_all(true);
  _optionsColumn.pack_start(_addOptionBelow, Gtk::PACK_SHRINK);
  _optionsCard.setChild(_optionsColumn);
  content.pack_start(_optionsCard, Gtk::PACK_SHRINK);

  _note.set_text("(*) Felder mit einem Stern dürfen nicht leer bleiben");
  _note.set_xalign(0);
  _noteCard.setChild(_note);
  _noteCard.show_all();
  _noteCard.set_no_show_all(true);
  content.pack_start(_noteCard, Gtk::PACK_SHRINK);
  _saveCard.setChild(_saveButton);
  _saveCard.show_all();
  _saveCard.set_no_show_all(true);
  content.pack_start(_saveCard, Gtk::PACK_SHRINK);
  // Widgets marked no_show_all above keep their own visibility; redraw decides it.
  show_all();
}

void AdminVotingPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  showResponse(_frame, screen->response);
  const bool edit = screen->editMode;
  const bool allowEdit = screen->allowEdit();
  // Save appears only in edit mode with permission, refresh only in the read-only view, and edit
  // only when allowed and not already editing.
  _save.set_visible(allowEdit && edit);
  _save.set_sensitive(screen->allowSave());
  _refresh.set_visible(!edit);
  _edit.set_visible(allowEdit && !edit);
  _importItem->set_visible(allowEdit);

  _eventTile->setTitle(screen->event->name);
  _eventTile->setSubtitle(screen->eventDate());

  _statusCard.set_visible(!edit);
  const VotingStatusIcon icon = screen->voting.statusIcon();
  setIconButton(_statusButton, adminStatusIconName(icon.symbol),
                statusAction(screen->voting.status));
  // All tint classes are removed before the current one is added, so only one tint is ever on the
  // button.
  for (const char* tint : {"admin-status-red", "admin-status-green", "admin-status-grey"})
    _statusButton.get_style_context()->remove_class(tint);
  _statusButton.get_style_context()->add_class(adminStatusTintClass(icon.tint));
  // A finished voting keeps the button active, so results can be opened even when status changes
  // are not allowed.
  _statusButton.set_sensitive(screen->allowChangeStatus() || screen->voting.status == "finished");
  _statusText.set_text(screen->voting.statusText());

  redrawMainData(*screen);
  redrawDates(*screen);
  redrawDescription(*screen);
  redrawOptions(*screen);

  _noteCard.set_visible(edit);
  _saveCard.set_visible(edit);
  // The bottom save button calls onVotingSave(true), while the title-bar one calls
  // onVotingSave(false).
  _saveButton.update(
      screen->allowSave(), screen->response.isBusy,
      [this] { runOnScreen([](C& s) { return s.onVotingSave(true); }); },
      screen->saveButtonLabel());
}

void AdminVotingPage::redrawMainData(AdminVotingController& screen) {
  const bool edit = screen.editMode;
  // In edit mode the headings get " (*)" to mark required values.
  const std::string star = edit ? " (*)" : "";
  heading(_titleHeading, "Überschrift " + star);
  heading(_shortHeading, "Zusatzinfo");
  heading(_typeHeading, "Art der Abstimmung " + star);
  // Covers update and set_active_id, whose change signals would otherwise reach the controller.
  _updating = true;
  _titleField.set_visible(edit);
  _shortField.set_visible(edit);
  _typeCombo.set_visible(edit);
  _titleText.set_visible(!edit);
  _shortText.set_visible(!edit);
  _typeText.set_visible(!edit);
  if (edit) {
    _titleField.update(screen.titleTextController, screen.titleError);
    _shortField.update(screen.shortDescriptionTextController);
    const std::string type = screen.voting.type.value_or("");
    // The combo is touched only when its id differs. An empty or unknown type makes set_active_id
    // fail, and the combo is cleared.
    if (_typeCombo.get_active_id() != type) {
      if (!_typeCombo.set_active_id(type)) _typeCombo.unset_active();
    }
  } else {
    _titleText.set_text(screen.voting.title);
    _shortText.set_text(screen.voting.clientData.shortDescription);
    _typeText.set_text(screen.voting.typeTitle());
  }
  _updating = false;
}

void AdminVotingPage::fillDateCombo(Gtk::ComboBoxText& combo, std::vector<VotingDateEntry>& shown,
                                    std::vector<VotingDateEntry> entries, std::size_t selected) {
  // Refills only when the entries changed, keeping a copy in shown so onDateChosen can map a row
  // back to its entry; an empty label shows as a dash.
  if (entries != shown) {
    combo.remove_all();
    for (const VotingDateEntry& entry : entries)
      combo.append(entry.label.empty() ? std::string("–") : entry.label);
    shown = std::move(entries);
  }
  // Selecting an unchanged row again is skipped.
  if (combo.get_active_row_number() != static_cast<int>(selected))
    combo.set_active(static_cast<int>(selected));
}

void AdminVotingPage::redrawDates(AdminVotingController& screen) {
  const bool edit = screen.editMode;
  _updating = true;
  _startCombo.set_visible(edit);
  _endCombo.set_visible(edit);
  _startText.set_visible(!edit);
  _endText.set_visible(!edit);
  if (edit) {
    fillDateCombo(_startCombo, _startEntries, screen.getVotingDates(true),
                  screen.selectedDateIndex(true));
    fillDateCombo(_endCombo, _endEntries, screen.getVotingDates(false),
                  screen.selectedDateIndex(false));
  } else {
    _startText.set_text(screen.periodText(true));
    _endText.set_text(screen.periodText(false));
  }
  _updating = false;
  // The period error is shown only in edit mode.
  const auto error = edit ? screen.periodError() : std::nullopt;
  _periodError.set_text(error.value_or(""));
  _periodError.set_visible(error.has_value());
}

void AdminVotingPage::onDateChosen(bool isStart) {
  auto* screen = controllerAs<C>();
  if (!screen || _updating) return;
  // Maps the combo row back to the entry list kept for that combo. No selection gives -1, which is
  // ignored along with rows out of range.
  const int row = (isStart ? _startCombo : _endCombo).get_active_row_number();
  const auto& entries = isStart ? _startEntries : _endEntries;
  if (row < 0 || row >= static_cast<int>(entries.size())) return;
  // Reselecting the current row is ignored only for a date entry; entries of other kinds are
  // passed on even when reselected.
  if (static_cast<std::size_t>(row) == screen->selectedDateIndex(isStart) &&
      entries[static_cast<std::size_t>(row)].kind == VotingDateEntry::Kind::date)
    return;
  screen->run(screen->onDateChanged(entries[static_cast<std::size_t>(row)], isStart));
}

void AdminVotingPage::redrawDescription(AdminVotingController& screen) {
  if (screen.editMode) {
    setIconButton(_descriptionButton, "document-edit-symbolic",
                  "Hintergrundinformationen bearbeiten");
  } else {
    setIconButton(_descriptionButton, "document-open-symbolic",
                  "Hintergrundinformationen anzeigen");
  }
  // The button is updated on every call, but the Markdown view is rendered again only when the
  // text changed, or on the first call.
  const std::string& description = screen.voting.clientData.description;
  _descriptionScroll.set_visible(!description.empty());
  if (description == _shownDescription && _descriptionShown) return;
  _descriptionShown = true;
  _shownDescription = description;
  // lines is the newline count plus 1. Under 16 lines the box gets 150 px, from 16 on it gets 300
  // px; for example, 3 newlines give 4 lines and 150. An empty description gets a minimum of 0 and
  // is hidden.
  const auto lines = std::count(description.begin(), description.end(), '\n') + 1;
  _descriptionScroll.set_min_content_height(description.empty() ? 0 : lines < 16 ? 150 : 300);
  _descriptionScroll.set_max_content_height(lines < 16 ? 150 : 300);
  if (!description.empty()) _descriptionView.setMarkdown(description);
}

void AdminVotingPage::redrawOptions(AdminVotingController& screen) {
  const bool edit = screen.editMode;
  _optionsTile->setTitle(std::string("Abstimmbare Positionen ") + (edit ? " (*)" : ""));
  _addOption.set_visible(edit);
  // The lower add button appears only once there is at least one option.
  _addOptionBelow.set_visible(edit && !screen.voting.options.empty());
  std::vector<OptionShape> shapes;
  for (const VotingOption& option : screen.voting.options) {
    OptionShape shape{option.localKey, option.edit, {}, {}, {}};
    // A box being typed into is not rebuilt for its own text.
    if (!option.edit) {
      shape.name = option.name;
      shape.description = option.clientData.shortDescription;
      shape.link = option.clientData.linkUrl;
    }
    shapes.push_back(std::move(shape));
  }
  // Nothing is rebuilt when the keys, edit flags, shown texts and mode all match the last build,
  // so boxes being typed into keep their focus and text.
  if (shapes == _shownOptions && edit == _shownEditMode) return;
  // A box that opens now takes the focus (the first one, when several do).
  std::string opened;
  // opened is the first option now being edited that was not being edited in the last build.
  for (const OptionShape& shape : shapes) {
    if (!shape.edit) continue;
    const bool wasOpen = std::any_of(
        _shownOptions.begin(), _shownOptions.end(),
        [&](const OptionShape& shown) { return shown.localKey == shape.localKey && shown.edit; });
    if (!wasOpen) {
      opened = shape.localKey;
      break;
    }
  }
  // Every box is replaced on a rebuild.
  discardChildren(_optionBoxes);
  const std::size_t count = screen.voting.options.size();
  AdminVotingOptionBox* focus = nullptr;
  for (std::size_t i = 0; i < count; ++i) {
    const VotingOption& option = screen.voting.options[i];
    const std::string key = option.localKey;
    AdminVotingOptionBox::Actions actions;
    // Callbacks capture the key, not the index, so they still name the right option after a
    // reorder.
    actions.changed = [this, key](bool submit, std::string link, std::string description,
                                  std::string title) {
      if (auto* s = controllerAs<C>())
        s->onVotingOptionChanged(key, submit, std::move(link), std::move(description),
                                 std::move(title));
    };
    actions.startEdit = [this, key] {
      if (auto* s = controllerAs<C>()) s->onVotingOptionStartEdit(key);
    };
    actions.remove = [this, key] {
      if (auto* s = controllerAs<C>()) s->run(s->onVotingOptionDelete(key));
    };
    // Remembers the moved option and the direction, so the rebuilt box can put the focus back on
    // its move button.
    actions.move = [this, key](int delta) {
      if (auto* s = controllerAs<C>()) {
        _focusOptionKey = key;
        _focusMoveUp = delta < 0;
        s->onVotingOptionMove(key, delta);
      }
    };
    auto* box = Gtk::make_managed<AdminVotingOptionBox>(option, i, count, edit, actions);
    // Drag and Alt+arrow moves are offered only in edit mode, for options that are not being
    // edited.
    if (edit && !option.edit) {
      box->set_tooltip_text("Ziehen oder mit Alt+Pfeil hoch/runter verschieben");
      box->add_events(Gdk::KEY_PRESS_MASK);
      box->signal_key_press_event().connect(
          [move = actions.move](GdkEventKey* event) {
            // Only Alt+Up and Alt+Down are handled; returning true stops the key from going
            // further, and false passes it on.
            if (!(event->state & GDK_MOD1_MASK)) return false;
            if (event->keyval == GDK_KEY_Up)
              move(-1);
            else if (event->keyval == GDK_KEY_Down)
              move(+1);
            else
              return false;
            return true;
          },
          false);
      // TARGET_SAME_APP limits drops to this application.
      static const std::vector<Gtk::TargetEntry> targets{
          Gtk::TargetEntry(kDragTarget, Gtk::TARGET_SAME_APP, 0)};
      box->drag_source_set(targets, Gdk::BUTTON1_MASK, Gdk::ACTION_MOVE);
      box->signal_drag_data_get().connect(
          [key](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& data, guint, guint) {
            // The key's bytes go out as 8-bit data, and the drop side reads them back as a string.
            data.set(kDragTarget, 8, reinterpret_cast<const guint8*>(key.data()),
                     static_cast<int>(key.size()));
          });
      box->drag_dest_set(targets, Gtk::DEST_DEFAULT_ALL, Gdk::ACTION_MOVE);
      box->signal_drag_data_received().connect(
          [this, box, key](const Glib::RefPtr<Gdk::DragContext>& context, int, int y,
                           const Gtk::SelectionData& data, guint, guint time) {
            // A drop in the lower half places the dragged option after the target; with a height
            // of 60, y = 40 means after.
            const bool after = y > box->get_allocated_height() / 2;
            onOptionDropped(data.get_data_as_string(), key, after);
            // Reports success without asking the source to delete anything.
            context->drag_finish(true, false, time);
          });
    }
    if (key == _focusOptionKey) focus = box;
    // Only the box that has just opened scrolls into view and takes the focus.
    if (key == opened) box->revealWhenPlaced(_frame.content(), _frame.scroll().get_vadjustment());
    _optionBoxes.pack_start(*box, Gtk::PACK_SHRINK);
  }
  _shownOptions = std::move(shapes);
  _shownEditMode = edit;
  // The focus moves after all boxes are packed; the key is cleared so later rebuilds do not take
  // the focus again.
  if (focus) focus->focusMove(_focusMoveUp);
  _focusOptionKey.clear();
}

void AdminVotingPage::onOptionDropped(const std::string& draggedKey, const std::string& targetKey,
                                      bool after) {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  const auto& options = screen->voting.options;
  // from is the dragged option's index, and to is the target's index, plus 1 for after. With
  // options A, B, C, dropping A on the lower half of C gives from 0 and to 3. A key not found
  // leaves -1, and nothing is reordered.
  int from = -1;
  int to = -1;
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].localKey == draggedKey) from = static_cast<int>(i);
    if (options[i].localKey == targetKey) to = static_cast<int>(i) + (after ? 1 : 0);
  }
  if (from >= 0 && to >= 0) screen->onVotingOptionReorder(from, to);
}

}  // namespace vorlix

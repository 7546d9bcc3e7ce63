/*
 * Builds the GTK page for the event settings controller: an app bar with a refresh action, an
 * event tile with a read-only mark, the turnout field, and two expandable panels of three fields
 * plus a reset button each. Every field change and button press is forwarded to the controller.
 * redraw then pulls values, editability, panel open state and the submit button's state back from
 * it. Each callback looks the controller up through controllerAs and does nothing when none is
 * there.
 */
#include "ui/admin/gtk/admin_event_edit_settings_page.h"

#include <atkmm/object.h>

#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

// Registration runs during static initialisation and pairs this page with its controller type in
// the page registry; the constant exists only to make that call.
[[maybe_unused]] const bool registered =
    registerScreen<AdminEventEditSettingsPage, AdminEventEditSettingsController>();

using C = AdminEventEditSettingsController;

}  // namespace

AdminEventEditSettingsPage::AdminEventEditSettingsPage(
    std::shared_ptr<AdminEventEditSettingsController> controller)
    : Page(controller),
      _frame(*this, {.title = C::kTitle,
                     .onBack = [this] { goBack(); },
                     .spacing = 8,
                     .error = PageFrameOptions::ErrorPlace::footer,
                     .footer = true}),
      _refresh("view-refresh-symbolic", C::kRefresh, [this] {
        // The controller is looked up again at click time rather than captured, so a vanished
        // controller turns the click into a no-op.
        if (auto* screen = controllerAs<C>()) screen->run(screen->onRefresh());
      }) {
  _refresh.get_accessible()->set_name(C::kRefresh);
  _frame.appBar().addAction(_refresh);
  Gtk::Box& content = _frame.content();

  _eventIcon.set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  _eventTile = CardWidget::listTileTitle(controller->eventName(), "", &_eventIcon);
  _eventMark = std::make_unique<ReadOnlyMark>(*_eventTile);
  _eventCard.setTitleWidget(*_eventMark);
  content.pack_start(_eventCard, Gtk::PACK_SHRINK);

  auto* turnoutColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  addField(*turnoutColumn, Field::turnout, C::kTurnout, true);
  _turnoutCard.setTitleWidget(*turnoutColumn);
  content.pack_start(_turnoutCard, Gtk::PACK_SHRINK);

  // Panel indices 0 and 1 are the positions in the controller's expanded flags that
  // onPanelActivate and redraw use for these panels.
  buildPanel(_panels[0], 0, C::kNamingPanel,
             {{{Field::counterWidth, C::kLength},
               {Field::namingCheckDigits, C::kCheckDigits},
               {Field::namingGroupLength, C::kGroupLength}}});
  buildPanel(_panels[1], 1, C::kCodePanel,
             {{{Field::codeLength, C::kLength},
               {Field::codeCheckDigits, C::kCheckDigits},
               {Field::codeGroupLength, C::kGroupLength}}});
  for (Panel& panel : _panels) {
    auto* card = Gtk::make_managed<CardWidget>();
    card->setTitleWidget(panel.expander);
    content.pack_start(*card, Gtk::PACK_SHRINK);
  }

  _frame.footer().pack_start(_submit, Gtk::PACK_SHRINK);
  // show_all comes before redraw, so redraw's visibility choices for the reset and submit buttons
  // are the ones that stick.
  show_all();
  redraw();
}

TableTextField& AdminEventEditSettingsPage::addField(Gtk::Box& column, Field field,
                                                     const char* label, bool bold) {
  auto row = std::make_unique<TableTextField>(label, C::maxLength(field), bold);
  // The captured field tells the controller which of the shared handlers' values changed.
  row->onChanged = [this, field](const TextInput& value) {
    if (auto* screen = controllerAs<C>()) screen->onFieldChanged(field, value);
  };
  column.pack_start(*row, Gtk::PACK_SHRINK);
  // _fields owns the row while the box only packs it. The returned reference stays valid as the
  // vector grows because the row itself lives on the heap.
  _fields.emplace_back(field, std::move(row));
  return *_fields.back().second;
}

void AdminEventEditSettingsPage::buildPanel(Panel& panel, std::size_t index, const char* title,
                                            std::array<std::pair<Field, const char*>, 3> rows) {
  panel.icon.set_from_icon_name("emblem-system-symbolic", Gtk::ICON_SIZE_BUTTON);
  panel.title.set_text(title);
  panel.header.pack_start(panel.icon, Gtk::PACK_SHRINK);
  panel.header.pack_start(panel.title, Gtk::PACK_SHRINK);
  panel.expander.set_label_widget(panel.header);
  panel.expander.get_accessible()->set_name(title);
  for (const auto& [field, label] : rows) {
    // Each row names its panel too: the three rows of both panels share labels.
    addField(panel.column, field, label).field().editor().get_accessible()->set_name(
        std::string(label) + " (" + title + ")");
  }
  panel.reset.set_label(C::kReset);
  panel.reset.set_halign(Gtk::ALIGN_START);
  panel.reset.setOnPressed([this] {
    if (auto* screen = controllerAs<C>()) screen->onReset();
  });
  panel.reset.get_accessible()->set_name(std::string(C::kReset) + " (" + title + ")");
  // Keeps show_all from revealing the reset button, so only redraw decides its visibility, by
  // editability.
  panel.reset.set_no_show_all(true);
  panel.column.pack_start(panel.reset, Gtk::PACK_SHRINK);
  panel.column.set_margin_top(8);
  panel.expander.add(panel.column);
  // The controller holds whether a panel is open: a click or the keyboard
  // asks it, and the redraw opens or closes the panel.
  panel.page = this;
  panel.index = index;
  // Passes the Panel's address as data. That address stays fixed because the panels are elements
  // of a std::array member of the page.
  g_signal_connect(panel.expander.gobj(), "activate", G_CALLBACK(&onPanelActivate), &panel);
}

void AdminEventEditSettingsPage::onPanelActivate(GtkExpander* expander, gpointer data) {
  // Stopping the emission blocks the expander's own toggle, so a panel opens or closes only when
  // redraw follows the controller's flag.
  g_signal_stop_emission_by_name(expander, "activate");
  auto* panel = static_cast<Panel*>(data);
  if (auto* screen = panel->page->controllerAs<C>()) {
    screen->onTogglePanel(panel->index);
    panel->page->redraw();
  }
}

void AdminEventEditSettingsPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  showResponse(_frame, screen->response);
  const bool editable = screen->allowEdit();
  _eventTile->setTitle(screen->eventName());
  _eventMark->setAllowed(editable);
  // Each redraw hands every row its current value and whether it may be edited.
  for (auto& [field, row] : _fields) row->update(screen->field(field), editable);
  for (std::size_t i = 0; i < _panels.size(); ++i) {
    // Compares before setting, so panels already in the wanted state are left untouched.
    if (_panels[i].expander.get_expanded() != screen->expanded[i])
      _panels[i].expander.set_expanded(screen->expanded[i]);
    _panels[i].reset.set_visible(editable);
  }
  _submit.set_visible(editable);
  const std::string label = screen->submitLabel();
  // Besides whether submitting is allowed, the button gets the busy flag of the last exchange and
  // a handler that re-fetches the controller when pressed.
  _submit.update(
      screen->allowSubmit(), screen->response.isBusy,
      [this] {
        if (auto* s = controllerAs<C>()) s->run(s->onSubmit());
      },
      label);
  // The accessible name follows the label, which the controller may change between redraws.
  _submit.get_accessible()->set_name(label);
}

}  // namespace vorlix

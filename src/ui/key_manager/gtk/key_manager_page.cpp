/*
 * Draws the verification card from the controller's infoBox on every redraw and routes button
 * clicks back to the controller's perform. The card starts hidden after show_all and is shown only
 * for a card kind other than none. Buttons are rebuilt only when their labels change, and each
 * click runs its action on the next idle cycle rather than inside the click handler.
 */
#include "ui/key_manager/gtk/key_manager_page.h"

#include <atkmm/object.h>
#include <glibmm/main.h>

#include "ui/gtk/page_registry.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered = registerScreen<KeyManagerPage, KeyManagerPageController>();

using C = KeyManagerPageController;

}  // namespace

KeyManagerPage::KeyManagerPage(std::shared_ptr<KeyManagerPageController> controller)
    : Page(controller),
      _frame(*this, {.title = C::kTitle,
                     .onBack = [this] { goBack(); },
                     .scrollKey = "key_manager",
                     .spacing = 0}),
      _column(Gtk::ORIENTATION_VERTICAL, 12),
      _buttonColumn(Gtk::ORIENTATION_VERTICAL, 8) {
  wrapText(_text);
  _column.pack_start(_text, Gtk::PACK_SHRINK);
  _column.pack_start(_buttonColumn, Gtk::PACK_SHRINK);
  _card.setChild(_column);
  _frame.content().pack_start(_card, Gtk::PACK_SHRINK);
  show_all();
  _card.hide();
}

void KeyManagerPage::perform(KeyManagerAction action) {
  if (auto* screen = controllerAs<C>()) screen->perform(action);
}

void KeyManagerPage::showButtons(const std::vector<KeyManagerButton>& buttons) {
  std::vector<std::string> labels;
  for (const auto& button : buttons) labels.push_back(button.label);
  // An equal label list keeps the existing buttons, so a redraw of the same card neither rebuilds
  // them nor moves the focus.
  if (labels == _shownLabels) return;
  _shownLabels = labels;
  for (auto& button : _buttons) _buttonColumn.remove(*button);
  _buttons.clear();
  for (const auto& button : buttons) {
    const KeyManagerAction action = button.action;
    auto widget = std::make_unique<ButtonSub>(button.label, [this, action] {
      // Deferring to idle lets this click handler return before perform causes a redraw that may
      // remove this very button.
      Glib::signal_idle().connect_once(
          sigc::bind(sigc::mem_fun(*this, &KeyManagerPage::perform), action));
    });
    widget->get_accessible()->set_name(button.label);
    _buttonColumn.pack_start(*widget, Gtk::PACK_SHRINK);
    widget->show_all();
    _buttons.push_back(std::move(widget));
  }
  // Focus goes to the first new button, for example "Fenster öffnen" when it is the only one
  // offered.
  if (!_buttons.empty()) _buttons.front()->grab_focus();
}

void KeyManagerPage::redraw() {
  auto* screen = controllerAs<C>();
  if (!screen) return;
  showResponse(_frame, screen->response);
  KeyManagerCard card = screen->infoBox();
  _card.set_visible(card.kind != KeyManagerCard::Kind::none);
  _card.setTitle(card.title);
  _text.set_text(card.text);
  _text.set_visible(!card.text.empty());
  showButtons(card.buttons);
}

}  // namespace vorlix

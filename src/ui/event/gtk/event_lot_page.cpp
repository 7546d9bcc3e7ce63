/*
 * Builds the GTK page of the participation-code screen over an EventLotController, whose
 * EventController holds the response, the three text inputs and the submit gate. The constructor
 * builds every card and then hides all but the head card and the way on without login. redraw
 * decides from the screen's show methods which of the id, already-there, ODER, code, submit and
 * undecryptable parts show, and copies the inputs and their enabled states in. Edits go back
 * through onChanged; Enter and the button both end in submit.
 */
#include "ui/event/gtk/event_lot_page.h"

#include <atkmm/object.h>

#include "ui/event/event_controller.h"
#include "ui/event/gtk/event_widgets.h"
#include "ui/gtk/page_registry.h"
#include "widgets/wrapped_label.h"

namespace vorlix {
namespace {

// Registers this page as the view of EventLotController screens during static initialisation.
[[maybe_unused]] const bool registered = registerScreen<EventLotPage, EventLotController>();

using L = EventLotController;

// Options for one masked input. The numeric flag picks the number input purpose instead of free
// form.
TextFieldOptions maskedField(const char* label, const std::string& pattern, bool hidden,
                             bool numeric) {
  TextFieldOptions options;
  options.label = label;
  // The hint shows the event's expected pattern, or the label when the event gives none.
  options.hint = pattern.empty() ? std::string(label) : pattern;
  options.mask = InputMask(pattern);
  // User id and TAN start hidden, each character shown as "#".
  options.obscure = hidden;
  options.obscuringCharacter = '#';
  options.purpose = numeric ? Gtk::INPUT_PURPOSE_NUMBER : Gtk::INPUT_PURPOSE_FREE_FORM;
  return options;
}

}  // namespace

// Each field's mask comes from the event's value patterns. The user id always gets free-form
// input; the TAN and the code get numeric input only when numericKeyboard accepts their character
// list.
EventLotPage::EventLotPage(std::shared_ptr<EventLotController> controller)
    : Page(controller),
      _frame(*this, {.title = L::kTitle, .onBack = [this] { goBack(); }, .scrollKey = "event_lot"}),
      _idCard(L::kIdCardTitle),
      _idColumn(Gtk::ORIENTATION_VERTICAL, 12),
      _userId(maskedField(L::kUserIdLabel, controller->event.namingValues.pattern, true, false)),
      _tan(maskedField(L::kTanLabel, controller->event.credentialValues.pattern, true,
                       L::numericKeyboard(controller->event.credentialValues.charList))),
      _alreadyCard(L::kAlreadyThere),
      _or(L::kOr),
      _codeColumn(Gtk::ORIENTATION_VERTICAL, 12),
      _code(maskedField(L::kCodeLabel, controller->event.lotCodeValues.pattern, false,
                        L::numericKeyboard(controller->event.lotCodeValues.charList))),
      _submit(L::kSubmit),
      _undecryptableColumn(Gtk::ORIENTATION_VERTICAL, 12),
      _undecryptableText(L::kUndecryptableText),
      _back(L::kBack, ButtonMain::Style::standard,
            [this] {
              // Back and the way on without login look up the controller at click time.
              // continueWithoutLogin returns a Task, which is started through run.
              if (auto* screen = controllerAs<L>()) screen->back();
            }),
      _withoutLogin(L::kWithoutLogin, ButtonMain::Style::standard, [this] {
        if (auto* screen = controllerAs<L>()) screen->run(screen->continueWithoutLogin());
      }) {
  auto& content = _frame.content();

  _eventIcon.set_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
  // The head card's title is headTitle with the event's short description under it and the
  // calendar icon in front.
  _headCard.setTitleWidget(*CardWidget::listTileTitle(
      controller->headTitle(), controller->event.clientData.shortDescription, &_eventIcon));
  content.pack_start(_headCard, Gtk::PACK_SHRINK);

  // Each field writes its own TextInput member of the EventController, chosen by member pointer.
  _userId.onChanged = [this](const TextInput& value) {
    onChanged(&EventController::namingTextController, value);
  };
  _tan.onChanged = [this](const TextInput& value) {
    onChanged(&EventController::credentialTextController, value);
  };
  // Enter in the user id moves to the TAN; Enter in the TAN or in the code submits.
  _userId.onSubmit = [this] { _tan.focus(); };
  _tan.onSubmit = [this] { submit(); };
  _idColumn.pack_start(_userId, Gtk::PACK_SHRINK);
  _idColumn.pack_start(_tan, Gtk::PACK_SHRINK);
  _idCard.setChild(_idColumn);
  content.pack_start(_idCard, Gtk::PACK_SHRINK);
  content.pack_start(_alreadyCard, Gtk::PACK_SHRINK);

  // The event styles are ensured before the ODER label takes the event-bold class.
  event_widgets::ensureStyles();
  _or.get_style_context()->add_class("event-bold");
  _or.set_margin_top(8);
  _or.set_margin_bottom(8);
  content.pack_start(_or, Gtk::PACK_SHRINK);

  _codeCard.setTitleWidget(*CardWidget::listTileTitle(L::kCodeCardTitle, L::kCodeCardSubtitle));
  _code.onChanged = [this](const TextInput& value) {
    onChanged(&EventController::lotCodeTextController, value);
  };
  _code.onSubmit = [this] { submit(); };
  _codeColumn.pack_start(_code, Gtk::PACK_SHRINK);
  _codeCard.setChild(_codeColumn);
  content.pack_start(_codeCard, Gtk::PACK_SHRINK);

  _submit.get_accessible()->set_name(L::kSubmit);
  _submitWidth.set_margin_top(8);
  _submitWidth.set_margin_bottom(8);
  _submitWidth.add(_submit);
  content.pack_start(_submitWidth, Gtk::PACK_SHRINK);

  auto* badge = event_widgets::newBadge(true);
  badge->set_halign(Gtk::ALIGN_START);
  // The undecryptable card has a badge as its leading widget and an empty subtitle.
  _undecryptableCard.setTitleWidget(*CardWidget::listTileTitle(L::kUndecryptableTitle, "", badge));
  wrapText(_undecryptableText);
  _back.get_accessible()->set_name(L::kBack);
  _undecryptableColumn.pack_start(_undecryptableText, Gtk::PACK_SHRINK);
  _undecryptableColumn.pack_start(_back, Gtk::PACK_SHRINK);
  _undecryptableCard.setChild(_undecryptableColumn);
  content.pack_start(_undecryptableCard, Gtk::PACK_SHRINK);

  _withoutLogin.get_accessible()->set_name(L::kWithoutLogin);
  _withoutLoginCard.setChild(_withoutLogin, false);
  content.pack_start(_withoutLoginCard, Gtk::PACK_SHRINK);
  // show_all made every part visible. The parts whose visibility redraw decides are hidden again
  // until the first redraw.
  show_all();
  for (Gtk::Widget* part : std::initializer_list<Gtk::Widget*>{
           &_idCard, &_alreadyCard, &_or, &_codeCard, &_submitWidth, &_undecryptableCard})
    part->hide();
}

// Null when the page has no EventLotController. Otherwise it is the shared EventController that
// all inputs and the submit gate go to.
EventController* EventLotPage::events() const {
  auto* screen = controllerAs<L>();
  return screen ? screen->events.get() : nullptr;
}

// The value is stored before onInputChanged runs, so the controller sees the new text when it
// reacts.
void EventLotPage::onChanged(TextInput EventController::*field, const TextInput& value) {
  EventController* controller = events();
  if (!controller) return;
  controller->*field = value;
  controller->onInputChanged();
}

void EventLotPage::submit() {
  EventController* controller = events();
  if (!controller) return;
  // The same gate as the button: nothing unchecked, nothing twice.
  if (!controller->votingAllowNext()) return;
  controller->run(controller->votingOnSubmit());
}

void EventLotPage::redraw() {
  auto* screen = controllerAs<L>();
  EventController* controller = events();
  if (!screen || !controller) return;
  // The busy flag is read once and passed to the submit button below.
  const bool busy = controller->response.isBusy;
  showResponse(_frame, controller->response);

  // inputs chooses between the submit button and the undecryptable card, so exactly one of the two
  // shows.
  const bool inputs = screen->showInputs();
  _idCard.set_visible(screen->idInputsShown());
  // The already-there card takes the id card's place when the id card is due but holds no inputs.
  _alreadyCard.set_visible(screen->showIdCard() && !screen->idInputsShown());
  _or.set_visible(screen->showOr());
  _codeCard.set_visible(screen->showCodeCard());
  _submitWidth.set_visible(inputs);
  _undecryptableCard.set_visible(!inputs);

  // The fields are set from the controller on every redraw, so values the controller changes
  // itself show too.
  _userId.update(controller->namingTextController);
  _tan.update(controller->credentialTextController);
  _code.update(controller->lotCodeTextController);
  const bool idEnabled = controller->idFieldsEnabled();
  _userId.setEnabled(idEnabled);
  _tan.setEnabled(idEnabled);
  _code.setEnabled(controller->lotFieldEnabled());
  // The button gets the same gate submit checks, the busy state and submit as its action.
  _submit.update(controller->votingAllowNext(), busy, [this] { submit(); });

  // Focus is set once, on the first redraw that shows inputs: the code field when its card shows,
  // else the user id. Later redraws leave focus where the user put it.
  if (!_focused && inputs) {
    _focused = true;
    if (screen->showCodeCard()) {
      _code.focus();
    } else if (screen->idInputsShown()) {
      _userId.focus();
    }
  }
}

}  // namespace vorlix

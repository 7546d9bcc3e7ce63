#pragma once
// The participation-code screen ("Anmeldung"): the event at the top, the
// user-id and TAN inputs and/or the code input with "Anmelden", or the card
// that explains an account that cannot be used; and the way on without an
// account. The error shows at the bottom.

#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <memory>

#include "ui/event/event_lot_controller.h"
#include "ui/gtk/page.h"
#include "widgets/buttons.h"
#include "widgets/card_widget.h"
#include "widgets/centered_width.h"
#include "widgets/page_frame.h"
#include "widgets/text_field_widget.h"

namespace vorlix {

class EventController;

class EventLotPage : public Page {
 public:
  explicit EventLotPage(std::shared_ptr<EventLotController> controller);
  void redraw() override;

 private:
  [[nodiscard]] EventController* events() const;
  void onChanged(TextInput EventController::*field, const TextInput& value);
  // The button and Enter in the code field: the controller's gate decides.
  void submit();

  PageFrame _frame;
  CardWidget _headCard;
  Gtk::Image _eventIcon;
  CardWidget _idCard;
  Gtk::Box _idColumn;
  TextFieldWidget _userId;
  TextFieldWidget _tan;
  CardWidget _alreadyCard;
  Gtk::Label _or;
  CardWidget _codeCard;
  Gtk::Box _codeColumn;
  TextFieldWidget _code;
  CenteredWidth _submitWidth;
  SubmitButton _submit;
  CardWidget _undecryptableCard;
  Gtk::Box _undecryptableColumn;
  Gtk::Label _undecryptableText;
  ButtonMain _back;
  CardWidget _withoutLoginCard;
  ButtonMain _withoutLogin;
  bool _focused = false;
};

}  // namespace vorlix

/*
 * Builds the GTK page for creating a wallet and keeps it in step with its CreateWalletController.
 * The constructor lays out three cards inside a scroll body: an intro, an input card with name,
 * password, repeated password, an error label and the create button, and a done card, which starts
 * hidden. Edits in each field are written into the matching TextInput member of the controller,
 * followed by onInputChanged. redraw reads the controller back into the widgets and switches
 * between the input cards and the done card on walletCreated.
 */
#include "ui/wallet/gtk/create_wallet_page.h"

#include "ui/gtk/page_registry.h"
#include "widgets/wrapped_label.h"
#include "widgets/selectable_text.h"

namespace vorlix {
namespace {

// The call to registerScreen runs when this file's statics are initialized and pairs this page
// type with CreateWalletController; the bool only gives the call a place to run.
[[maybe_unused]] const bool registered = registerScreen<CreateWalletPage, CreateWalletController>();

// Shown in the intro card while walletCreated is false; each "\n\n" becomes a paragraph break in
// the wrapped label.
constexpr const char* kIntro =
    "Ein Schlüsselbund dient dazu, Deine persönlichen Daten zu speichern. Der Name wird nirgends "
    "veröffentlicht. Er verbleibt auf diesem Gerät und dient nur dazu, Dir den Überblick zu "
    "erleichtern. Verwende am besten Deinen Vornamen bzw. den Namen der Person, für die Du den "
    "Schlüsselbund erstellst.\n\nUm zu verhindern, dass Unbefugte von außen Daten abhören oder "
    "manipulieren können, werden kryptografische Schlüssel eingesetzt. Damit diese Schlüssel auf "
    "Deinem Gerät sicher gespeichert werden können, brauchst Du ein passwortgeschütztes "
    "Schlüsselbund.\n\nBitte wähle ein Passwort, das sich nicht einfach erraten oder durch "
    "Ausprobieren ermitteln lässt. Notiere Dir das Passwort an einem sicheren Ort. Wenn Du es "
    "verlierst, gibt es keine Möglichkeit mehr, auf das Schlüsselbund zuzugreifen. Du müsstest "
    "sich in dem Fall neu registrieren, neue Teilnahmecodes für laufende Abstimmungen anfordern "
    "u. a.";

// Text of the done card, which is visible only once walletCreated is true.
constexpr const char* kDone =
    "Der Schlüsselbund wurde erfolgreich erstellt.\n\nBitte notiere das Passwort an einem "
    "sicheren Ort, damit Du es gegebenenfalls nachschlagen kannst. Wenn Du das Passwort "
    "verlierst, gibt es keine Möglichkeit, den Schlüsselbund weiter zu verwenden. Du musst in "
    "dem Fall die darin gespeicherten Schlüssel neu erstellen und erneut verifizieren lassen. ";

// Options for one text field; obscure is true for both password fields and false for the name.
TextFieldOptions field(const char* label, const char* hint, bool obscure) {
  TextFieldOptions options;
  options.label = label;
  options.hint = hint;
  options.obscure = obscure;
  return options;
}

// Sets the text first and then applies wrapText to the label; both long texts go through here.
void wrap(Gtk::Label& label, const std::string& text) {
  label.set_text(text);
  wrapText(label);
}

}  // namespace

CreateWalletPage::CreateWalletPage(std::shared_ptr<CreateWalletController> controller)
    : Page(controller),
      _appBar(controller->title(), false, [this] { goBack(); }),
      _scroll("", 0),
      _introCard("Ein Schlüsselbund für Deine persönlichen Zugangsdaten"),
      _inputs(Gtk::ORIENTATION_VERTICAL, 12),
      _name(field("Name", "Name", false)),
      _pwd(field("Passwort", "Passwort", true)),
      _pwdRepeat(field("Passwort wiederholen", "Passwort", true)),
      _createButton("Schlüsselbund erstellen"),
      _doneCard("Schlüsselbund erstellt"),
      _done(Gtk::ORIENTATION_VERTICAL, 16),
      _understood("Verstanden", ButtonMain::Style::standard, [this] { finish(); }) {
  // The app bar keeps its natural height, and the scroll body takes all the remaining space.
  pack_start(_appBar, Gtk::PACK_SHRINK);
  pack_start(_scroll, Gtk::PACK_EXPAND_WIDGET);
  auto& content = _scroll.content();
  content.set_margin_top(16);
  content.set_margin_bottom(24);

  wrap(_introText, kIntro);
  _introCard.setChild(_introText);

  // The three handlers differ only in the controller member they pass to onChanged, so each field
  // fills its own TextInput.
  _name.onChanged = [this](const TextInput& value) {
    onChanged(&CreateWalletController::nameController, value);
  };
  _pwd.onChanged = [this](const TextInput& value) {
    onChanged(&CreateWalletController::pwdController, value);
  };
  _pwdRepeat.onChanged = [this](const TextInput& value) {
    onChanged(&CreateWalletController::pwdRepeatController, value);
  };
  // Enter moves from name to password to the repeat field. Enter on the repeat field calls create,
  // which still checks allowEncrypt.
  _name.onSubmit = [this] { _pwd.focus(); };
  _pwd.onSubmit = [this] { _pwdRepeat.focus(); };
  _pwdRepeat.onSubmit = [this] { create(); };
  _fatalError.set_xalign(0);
  _fatalError.set_line_wrap(true);
  makeSelectableText(_fatalError);
  _fatalError.get_style_context()->add_class("error-text");
  // set_no_show_all keeps the show_all call below from revealing this label. Only redraw shows it,
  // when controller->fatalError is set.
  _fatalError.set_no_show_all(true);
  _inputs.pack_start(_name, Gtk::PACK_SHRINK);
  _inputs.pack_start(_pwd, Gtk::PACK_SHRINK);
  _inputs.pack_start(_pwdRepeat, Gtk::PACK_SHRINK);
  _inputs.pack_start(_fatalError, Gtk::PACK_SHRINK);
  _inputs.pack_start(_createButton, Gtk::PACK_SHRINK);
  _createButton.set_margin_top(8);
  _inputCard.setChild(_inputs, false);

  wrap(_doneText, kDone);
  _done.pack_start(_doneText, Gtk::PACK_SHRINK);
  _done.pack_start(_understood, Gtk::PACK_SHRINK);
  _doneCard.setChild(_done);

  content.pack_start(_introCard, Gtk::PACK_SHRINK);
  content.pack_start(_inputCard, Gtk::PACK_SHRINK);
  content.pack_start(_doneCard, Gtk::PACK_SHRINK);
  // show_all reveals every widget except the no-show-all error label. The done card is hidden
  // right after, so the page first shows the input state.
  show_all();
  _doneCard.hide();
}

// field points to a TextInput member, for example &CreateWalletController::pwdController.
// controller->*field stores the value there before onInputChanged runs. Without a controller the
// edit is dropped.
void CreateWalletPage::onChanged(TextInput CreateWalletController::*field, const TextInput& value) {
  auto* controller = controllerAs<CreateWalletController>();
  if (!controller) return;
  controller->*field = value;
  controller->onInputChanged();
}

// When allowEncrypt is false, Enter on the repeat field does nothing. Otherwise the task from
// onClickEncryptKeys is passed to controller->run.
void CreateWalletPage::create() {
  auto* controller = controllerAs<CreateWalletController>();
  if (controller && controller->allowEncrypt()) controller->run(controller->onClickEncryptKeys());
}

// The action of the "Verstanden" button: the task from onFinish is passed to controller->run.
void CreateWalletPage::finish() {
  if (auto* controller = controllerAs<CreateWalletController>())
    controller->run(controller->onFinish());
}

void CreateWalletPage::redraw() {
  auto* controller = controllerAs<CreateWalletController>();
  if (!controller) return;
  _appBar.setTitle(controller->title());
  // walletCreated chooses the view: false shows the intro and input cards, true shows only the
  // done card.
  const bool created = controller->walletCreated;
  _introCard.set_visible(!created);
  _inputCard.set_visible(!created);
  _doneCard.set_visible(created);
  // After creation the hidden input widgets are left as they are.
  if (created) return;

  _name.update(controller->nameController);
  _pwd.update(controller->pwdController);
  _pwdRepeat.update(controller->pwdRepeatController);
  // The label text is the controller's fixed prefix followed by fatalErrorText. It is set even
  // while fatalError keeps the label hidden.
  _fatalError.set_text(std::string(CreateWalletController::kFatalErrorPrefix) +
                       controller->fatalErrorText);
  _fatalError.set_visible(controller->fatalError);
  // Without allowEncrypt the button gets an empty OnPressed. With it, a press calls create, which
  // checks allowEncrypt again.
  _createButton.setOnPressed(controller->allowEncrypt() ? OnPressed([this] { create(); })
                                                        : OnPressed());
  // _focused limits focusing to the first redraw, so later redraws do not pull focus away from the
  // password fields while the person types.
  if (!_focused) {
    _focused = true;
    _name.focus();
  }
}

}  // namespace vorlix

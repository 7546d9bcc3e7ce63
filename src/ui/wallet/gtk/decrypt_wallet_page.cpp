/*
 * Builds the page that unlocks a wallet: a PageFrame with the title and back action holds one card
 * with an instruction, a password field and a submit button. Edits go straight into the
 * controller's pwdController, followed by onInputChanged. Enter and the button both call decrypt,
 * which calls onClickDecryptWallet. redraw copies the password, the error text and the busy state
 * back, and focuses the field once.
 */
#include "ui/wallet/gtk/decrypt_wallet_page.h"

#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered =
    registerScreen<DecryptWalletPage, DecryptWalletController>();

// Options for the single field: the same word serves as label and hint, and obscure is set.
TextFieldOptions passwordField() {
  TextFieldOptions options;
  options.label = "Passwort";
  options.hint = "Passwort";
  options.obscure = true;
  return options;
}

}  // namespace

DecryptWalletPage::DecryptWalletPage(std::shared_ptr<DecryptWalletController> controller)
    : Page(controller),
      _frame(*this, {.title = controller->title(),
                     .onBack = [this] { goBack(); },
                     .spacing = 0,
                     .busyCover = false,
                     .error = PageFrameOptions::ErrorPlace::none}),
      _card("Schlüsselbund entsperren"),
      _column(Gtk::ORIENTATION_VERTICAL, 12),
      _text("Bitte gebe Dein Passwort ein, um den Schlüsselbund zu entsperren."),
      _pwd(passwordField()),
      _submit("Schlüsselbund entsperren") {
  _text.set_xalign(0);
  _text.set_line_wrap(true);
  _pwd.onChanged = [this](const TextInput& value) {
    if (auto* screen = controllerAs<DecryptWalletController>()) {
      screen->pwdController = value;
      screen->onInputChanged();
    }
  };
  _pwd.onSubmit = [this] { decrypt(); };
  _submit.set_margin_top(8);
  _column.pack_start(_text, Gtk::PACK_SHRINK);
  _column.pack_start(_pwd, Gtk::PACK_SHRINK);
  _column.pack_start(_submit, Gtk::PACK_SHRINK);
  _card.setChild(_column);
  _frame.content().pack_start(_card, Gtk::PACK_SHRINK);
  show_all();
}

void DecryptWalletPage::decrypt() {
  if (auto* screen = controllerAs<DecryptWalletController>()) screen->onClickDecryptWallet();
}

void DecryptWalletPage::redraw() {
  auto* screen = controllerAs<DecryptWalletController>();
  if (!screen) return;
  _frame.appBar().setTitle(screen->title());
  _pwd.update(screen->pwdController, screen->errorText);
  // On every redraw the button receives its enabled state from allowDecrypt, the isDecrypting flag
  // and decrypt as its action.
  _submit.update(screen->allowDecrypt(), screen->isDecrypting, [this] { decrypt(); });
  if (!_focused) {
    _focused = true;
    _pwd.focus();
  }
}

}  // namespace vorlix

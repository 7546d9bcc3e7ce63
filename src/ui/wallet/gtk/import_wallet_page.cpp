/*
 * Builds the page that starts a wallet import: a card with a short text, an error label and a
 * button that passes the controller's loadWalletFile task to run. redraw only mirrors
 * errorMessage. The label shows its text and is visible exactly when a message is present.
 */
#include "ui/wallet/gtk/import_wallet_page.h"

#include "ui/gtk/page_registry.h"

namespace vorlix {
namespace {

[[maybe_unused]] const bool registered = registerScreen<ImportWalletPage, ImportController>();

}  // namespace

ImportWalletPage::ImportWalletPage(std::shared_ptr<ImportController> controller)
    : Page(controller),
      _frame(*this, {.title = "Schlüsselbund-Datei importieren",
                     .onBack = [this] { goBack(); },
                     .spacing = 0,
                     .busyCover = false,
                     .error = PageFrameOptions::ErrorPlace::none}),
      _card("Schlüsselbund importieren"),
      _column(Gtk::ORIENTATION_VERTICAL, 12),
      _text(
          "Wenn Du bereits einen Schlüsselbund besitzt, kannst Du die Schlüsselbund-Datei "
          "importieren."),
      _choose("Schlüsselbund-Datei auswählen", ButtonMain::Style::standard, [this] {
        if (auto* screen = controllerAs<ImportController>()) screen->run(screen->loadWalletFile());
      }) {
  _text.set_xalign(0);
  _text.set_line_wrap(true);
  _error.set_xalign(0);
  _error.set_line_wrap(true);
  _error.get_style_context()->add_class("error-text");
  // Kept out of show_all, so the label appears only through redraw.
  _error.set_no_show_all(true);
  _choose.set_margin_top(8);
  _column.pack_start(_text, Gtk::PACK_SHRINK);
  _column.pack_start(_error, Gtk::PACK_SHRINK);
  _column.pack_start(_choose, Gtk::PACK_SHRINK);
  _card.setChild(_column);
  _frame.content().pack_start(_card, Gtk::PACK_SHRINK);
  show_all();
}

void ImportWalletPage::redraw() {
  auto* screen = controllerAs<ImportController>();
  if (!screen) return;
  // An empty optional gives an empty text and a hidden label.
  _error.set_text(screen->errorMessage.value_or(""));
  _error.set_visible(screen->errorMessage.has_value());
}

}  // namespace vorlix

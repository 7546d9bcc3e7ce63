/*
 * Runs the import of a wallet file. _loadWalletFile clears earlier state, lets the person choose a
 * text file, parses it into a Wallet and opens the unlock screen for it. An unparsable file or any
 * std::exception sets kWrongFile. An unlocked wallet goes to _onWalletDecrypted, which asks before
 * replacing a stored wallet with the same id, hands the wallet to MainController, saves, and then
 * closes the import screen. After each co_await the window is read again, and the step ends if it
 * is null.
 */
#include "ui/wallet/import_controller.h"

#include <any>
#include <cstdio>

#include "app/main_controller.h"
#include "ui/files/file_action.h"
#include "ui/wallet/decrypt_wallet_controller.h"
#include "ui/window.h"
#include "utils/date_time.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "ImportController";

// "05.03.2024 14:07" in local time.
std::string dateTimeText(DateTime at) {
  // snprintf writes at most 32 bytes including the terminator, so numbers wider than the padding
  // are cut off rather than overrunning the buffer.
  const LocalDateTime local = toLocal(at);
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d", local.day, local.month, local.year,
                local.hour, local.minute);
  return text;
}

}  // namespace

// The controller is made here so that initController runs before it is used.
std::shared_ptr<ImportController> ImportController::create() {
  auto controller = std::make_shared<ImportController>();
  controller->initController();
  return controller;
}

void ImportController::initController() { errorMessage.reset(); }

Task<void> ImportController::loadWalletFile() {
  // A desktop system needs no storage permission.
  co_await _loadWalletFile();
}

// Clearing the error and the wallet and redrawing before the chooser opens means a second attempt
// starts without the old error.
Task<void> ImportController::_loadWalletFile() {
  errorMessage.reset();
  wallet.reset();
  updateMe();
  auto mainController = MainController::to();
  // Without a MainController the name is empty, rfind finds no dot, and the extension text is
  // empty.
  const std::string fileName = mainController ? mainController->walletFileName() : "";
  const auto dot = fileName.rfind('.');
  Log::d(kTag, "_loadWalletFile; fileExtension: " +
                   (dot == std::string::npos ? std::string() : fileName.substr(dot + 1)));
  Log::d(kTag, "wallet 1");
  try {
    Window* shown = window();
    // With no window, the import ends without setting an error.
    if (!shown) co_return;
    std::optional<std::string> content = co_await FileActions::textFileFromExternalStorage(
        *shown, "", "Schlüsselbund-Datei auswählen");
    // The file holds the keychain: only its size goes to the log.
    Log::d(kTag, "fileContent: " +
                     (content ? std::to_string(content->size()) + " bytes" : std::string("null")));
    // Cancelling the chooser ends the import without an error.
    if (!content) co_return;
    Log::d(kTag, "fileContent 2: " + std::to_string(content->size()) + " bytes");
    wallet = Wallet::fromYaml(*content);
    Log::d(kTag, std::string("wallet 2: ") + (wallet ? "Wallet" : "null"));
    // fromYaml gave null, so the text is not a wallet; kWrongFile is shown on the page.
    if (!wallet) {
      errorMessage = kWrongFile;
      updateMe();
      co_return;
    }
    shown = window();
    if (!shown) co_return;
    // The unlock screen answers with a std::any. Only a non-null std::shared_ptr<Wallet> in it
    // counts as unlocked, so going back (an empty any) ends the import here.
    std::any result = co_await shown->open(DecryptWalletController::create(wallet));
    auto* unlocked = std::any_cast<std::shared_ptr<Wallet>>(&result);
    if (unlocked && *unlocked) co_await _onWalletDecrypted(*unlocked);
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("_loadWalletFile error: ") + e.what());
    errorMessage = kWrongFile;
    updateMe();
  }
}

// Compares the dateU of both accounts. If either wallet or account is missing, the dialog says it
// cannot tell which copy is newer. The comparison uses the full DateTime while the text shows only
// minutes, so two times within one minute can be called newer and older yet print the same.
OkCancelDialog ImportController::replaceDialog(const Wallet* stored, const Wallet& imported) {
  auto changed = [](const Wallet* wallet) -> std::optional<DateTime> {
    return wallet && wallet->account ? wallet->account->dateU : std::nullopt;
  };
  const std::optional<DateTime> storedAt = changed(stored);
  const std::optional<DateTime> importedAt = changed(&imported);
  std::string newer;
  if (!storedAt || !importedAt) {
    newer = "Welche der beiden Fassungen neuer ist, lässt sich nicht feststellen.";
  } else if (*storedAt > *importedAt) {
    newer = "Die gespeicherte Fassung ist neuer (zuletzt verwendet am " + dateTimeText(*storedAt) +
            ") als die importierte Datei (" + dateTimeText(*importedAt) + ").";
  } else if (*importedAt > *storedAt) {
    newer = "Die importierte Datei ist neuer (zuletzt verwendet am " + dateTimeText(*importedAt) +
            ") als die gespeicherte Fassung (" + dateTimeText(*storedAt) + ").";
  } else {
    newer = "Beide Fassungen wurden zuletzt am " + dateTimeText(*storedAt) + " verwendet.";
  }
  // An imported wallet without an account gives an empty title, which the dialog shows between the
  // quotes.
  const std::string title = imported.account ? imported.account->title() : "";
  OkCancelDialog dialog;
  dialog.title = "Schlüsselbund '" + title + "' ersetzen?";
  dialog.message = "Der Schlüsselbund '" + title + "' ist auf diesem Gerät bereits gespeichert. " +
                   newer + "\nMöchtest Du die gespeicherte Fassung durch die importierte ersetzen?";
  dialog.okLabel = "Ersetzen";
  dialog.cancelLabel = "Abbrechen";
  // destructive marks the "Ersetzen" button, since confirming overwrites the stored copy.
  dialog.destructive = true;
  return dialog;
}

Task<void> ImportController::_onWalletDecrypted(std::shared_ptr<Wallet> unlocked) {
  auto mainController = MainController::to();
  if (!mainController || !unlocked) co_return;
  Window* shown = window();
  if (!shown) co_return;
  // A wallet with this id is stored already: replacing it may lose what was
  // changed since the file was written, so ask first.
  if (auto storedText = mainController->getYamlWallet(unlocked->walledId())) {
    // If the stored text does not parse, stored is null and replaceDialog reports that the newer
    // copy cannot be determined.
    auto stored = Wallet::fromYaml(*storedText);
    const bool replace = co_await shown->showOkCancel(replaceDialog(stored.get(), *unlocked));
    if (!replace) co_return;  // the import screen stays as it was
    shown = window();
    if (!shown) co_return;
  }
  // The result of onWalletDecrypted is kept but checked only after the save, so a failed save is
  // reported instead of a failed open.
  StoreResult opened = mainController->onWalletDecrypted(unlocked);
  StoreResult saved = mainController->onWalletChanged();
  if (!saved) {
    // Not stored: the wallet is not opened; the file is still there.
    Log::e(kTag, "_onWalletDecrypted; " + saved.error);
    // After a failed save, forgetKey is called, the failure is shown, and the import screen stays
    // open.
    mainController->forgetKey();
    std::string message = std::string(MainController::kSaveFailed) + "\n\n" + saved.error;
    co_await shown->showOk(kFailedTitle, std::move(message));
    co_return;
  }
  if (!opened) {
    // Stored, but its settings could not be opened: shown, the wallet opens.
    Log::e(kTag, "_onWalletDecrypted; " + opened.error);
    co_await shown->showOk(kFailedTitle, opened.error);
    shown = window();
    if (!shown) co_return;
  }
  // The screen closes with the unlocked wallet as its result only when pwdBytes is set; otherwise
  // it closes with an empty result.
  if (unlocked && unlocked->pwdBytes) {
    shown->close(*this, unlocked);
  } else {
    shown->close(*this);
  }
}

}  // namespace vorlix

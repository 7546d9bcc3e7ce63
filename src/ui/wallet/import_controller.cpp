#include "ui/wallet/import_controller.h"

#include <any>

#include "controller/main_controller.h"
#include "ui/files/file_action.h"
#include "ui/wallet/decrypt_wallet_controller.h"
#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "ImportController";

}  // namespace

std::shared_ptr<ImportController> ImportController::create() {
  auto controller = std::make_shared<ImportController>();
  registerController<ImportController>(controller);
  controller->initController();
  return controller;
}

void ImportController::initController() { errorMessage.reset(); }

Task<void> ImportController::loadWalletFile() {
  // A desktop system needs no storage permission.
  co_await _loadWalletFile();
}

Task<void> ImportController::_loadWalletFile() {
  auto keep = shared_from_this();
  errorMessage.reset();
  wallet.reset();
  updateMe();
  auto mainController = MainController::to();
  const std::string fileName = mainController ? mainController->walletFileName() : "";
  const auto dot = fileName.rfind('.');
  Log::d(kTag, "_loadWalletFile; fileExtension: " +
                   (dot == std::string::npos ? std::string() : fileName.substr(dot + 1)));
  Log::d(kTag, "wallet 1");
  try {
    Window* shown = window();
    if (!shown) co_return;
    std::optional<std::string> content = co_await FileActions::textFileFromExternalStorage(
        *shown, "", "Schlüsselbund-Datei auswählen");
    // The file holds the keychain: only its size goes to the log.
    Log::d(kTag, "fileContent: " +
                     (content ? std::to_string(content->size()) + " bytes" : std::string("null")));
    if (!content) co_return;
    Log::d(kTag, "fileContent 2: " + std::to_string(content->size()) + " bytes");
    wallet = Wallet::fromYaml(*content);
    Log::d(kTag, std::string("wallet 2: ") + (wallet ? "Wallet" : "null"));
    if (!wallet) {
      errorMessage = kWrongFile;
      updateMe();
      co_return;
    }
    shown = window();
    if (!shown) co_return;
    std::any result = co_await shown->open(DecryptWalletController::create(wallet));
    auto* unlocked = std::any_cast<std::shared_ptr<Wallet>>(&result);
    if (unlocked && *unlocked) co_await _onWalletDecrypted(*unlocked);
  } catch (const std::exception& e) {
    Log::e(kTag, std::string("_loadWalletFile error: ") + e.what());
    errorMessage = kWrongFile;
    updateMe();
  }
}

Task<void> ImportController::_onWalletDecrypted(std::shared_ptr<Wallet> unlocked) {
  auto keep = shared_from_this();
  if (auto mainController = MainController::to()) {
    // The imported wallet replaces a stored one with the same wallet id.
    mainController->onWalletDecrypted(unlocked);
    mainController->onWalletChanged();
  }
  Window* shown = window();
  if (!shown) co_return;
  if (unlocked && unlocked->pwdBytes) {
    shown->close(*this, unlocked);
  } else {
    shown->close(*this);
  }
}

}  // namespace vorlix

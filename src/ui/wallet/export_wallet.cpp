/*
 * download writes the stored text of the current wallet to a file chosen in the save dialog. The
 * text comes from the wallets store under the wallet's id, not from the open wallet object. A
 * write error is shown in a dialog, and a success in a short message naming the path. A cancel
 * shows nothing and returns false.
 */
#include "ui/wallet/export_wallet.h"

#include <chrono>

#include "app/main_controller.h"
#include "ui/files/save_file.h"
#include "ui/window.h"
#include "utils/date_time.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "ExportWallet";
constexpr std::chrono::milliseconds kMessageDuration{3500};

}  // namespace

Task<bool> ExportWallet::download(Window* window) {
  auto mainController = MainController::to();
  if (!window || !mainController || !mainController->wallet) {
    Log::e(kTag, "download(); no wallet is open");
    co_return false;
  }
  std::optional<std::string> yamlWallet =
      mainController->getYamlWallet(mainController->wallet->walledId());
  Log::d(kTag, "download()");
  if (!yamlWallet) {
    Log::e(kTag, "download(); the wallet is not in the wallets store");
    co_return false;
  }
  SaveFile saveFile;
  saveFile.saveInExternalStorage = true;
  saveFile.fileName = mainController->walletFileName(dateTimeNow());
  saveFile.content = std::move(*yamlWallet);
  saveFile.ownerOnly = true;  // the file holds the protected keys
  const bool saved = co_await saveFile.save(*window);
  // The write error is checked before the result, so it is reported even when save returned false.
  if (saveFile.writeError) {
    std::string message = std::string(kFailedMessage) + "\n\n" + *saveFile.writeError;
    co_await window->showOk(kFailedTitle, std::move(message));
    co_return false;
  }
  // Confirmed only when the file was written, naming where it went.
  if (!saved || !saveFile.savedPath) co_return false;
  window->showMessage(kSavedMessage + saveFile.savedPath->string(), kMessageDuration);
  co_return true;
}

}  // namespace vorlix

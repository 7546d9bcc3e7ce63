/*
 * Unlocks the wallet handed to create. onClickDecryptWallet marks the screen busy and runs
 * _decryptWallet on a copy of the password. _decryptWallet turns that copy into UTF-16 units,
 * tries the wallet's accounts with them and then overwrites the units. Success wipes the field and
 * closes the screen with the wallet as its result. Failure shows the error under the field and
 * keeps the typed password for another try.
 */
#include "ui/wallet/decrypt_wallet_controller.h"

#include <openssl/crypto.h>

#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "DecryptKeysController";

}  // namespace

std::shared_ptr<DecryptWalletController> DecryptWalletController::create(
    std::shared_ptr<Wallet> wallet) {
  auto controller = std::make_shared<DecryptWalletController>();
  controller->initController(std::move(wallet));
  return controller;
}

void DecryptWalletController::initController(std::shared_ptr<Wallet> toUnlock) {
  wallet = std::move(toUnlock);
  pwdController.clear();
  errorText.reset();
  updateMe();
}

std::string DecryptWalletController::title() const {
  const std::string accountTitle = wallet && wallet->account ? wallet->account->title() : "";
  return "Schlüsselbund entsperren (" + accountTitle + ")";
}

void DecryptWalletController::onClickDecryptWallet() {
  Log::d(kTag, "onClickDecryptWallet");
  // isDecrypting stops a second click from starting another attempt while one runs.
  if (!allowDecrypt() || isDecrypting) return;
  isDecrypting = true;
  updateMe();
  run(_decryptWallet(pwdController));
}

Task<void> DecryptWalletController::_decryptWallet(TextInput pwd) {
  errorText.reset();
  PasswordUnits units = passwordFromUtf8(pwd.text);
  pwd.wipe();
  const bool unlocked = wallet && wallet->decryptAccounts(units);
  // The units are overwritten right after the attempt, whatever its outcome.
  OPENSSL_cleanse(units.data(), units.size() * sizeof(char16_t));
  if (unlocked) {
    // The password is in the wallet now; the field need not keep it.
    pwdController.wipe();
    isDecrypting = false;
    if (Window* shown = window()) shown->close(*this, wallet);
    co_return;
  }
  Log::e(kTag, "_decryptKeys: FAILS");
  errorText = "Passwort falsch";
  isDecrypting = false;
  updateMe();
}

}  // namespace vorlix

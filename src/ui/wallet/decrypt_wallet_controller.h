#pragma once
// Unlocking a stored or imported wallet with its password. The screen closes
// with the unlocked wallet (a std::shared_ptr<Wallet> in the result), or
// with nothing when the person leaves it.

#include <memory>
#include <optional>
#include <string>

#include "async/task.h"
#include "objects/wallet.h"
#include "ui/screen_controller.h"
#include "utils/controller_registry.h"
#include "utils/text_input.h"

namespace vorlix {

class DecryptWalletController : public Screen<DecryptWalletController> {
 public:
  std::shared_ptr<Wallet> wallet;
  TextInput pwdController;
  std::optional<std::string> errorText;  // shown under the password field
  bool isDecrypting = false;

  // A fresh controller for the wallet.
  static std::shared_ptr<DecryptWalletController> create(std::shared_ptr<Wallet> wallet);

  bool onWillPop() override { return true; }

  // Stores the wallet, clears the field and the error, redraws.
  void initController(std::shared_ptr<Wallet> toUnlock);
  // Any input may be tried, the empty one too.
  [[nodiscard]] bool allowDecrypt() const { return true; }
  // "Schlüsselbund entsperren (" + account title + ")".
  [[nodiscard]] std::string title() const;

  void onClickDecryptWallet();
  Task<void> _decryptWallet(TextInput pwd);
  void onInputChanged() { updateMe(); }

 protected:
  void wipeInput() override { pwdController.wipe(); }
};

}  // namespace vorlix

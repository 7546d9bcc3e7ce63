#pragma once
// Creating a new wallet: a name and a password, the wallet account with its
// two fresh key pairs, protected with the password and stored.

#include <memory>
#include <string>

#include "async/task.h"
#include "objects/wallet.h"
#include "ui/screen_controller.h"
#include "utils/controller_registry.h"
#include "utils/text_input.h"

namespace vorlix {

class MainController;

class CreateWalletController : public Screen<CreateWalletController> {
 public:
  static constexpr const char* kFatalErrorPrefix = "Fatal Error: Can not create keys\n\n";

  TextInput nameController;
  TextInput pwdController;
  TextInput pwdRepeatController;
  bool isCreating = false;
  bool walletCreated = false;  // the screen shows the confirmation
  bool fatalError = false;
  std::string fatalErrorText;  // the step log and the error of a failed creation

  static std::shared_ptr<CreateWalletController> create();

  // Clears the three fields and the confirmation.
  void initController();
  // The password equals its repetition, no creation is running and the name
  // has at least two characters; an empty password is accepted.
  [[nodiscard]] bool allowEncrypt() const;
  // "Schlüsselbund erstellen", or "Schlüsselbund erstellt" after success.
  [[nodiscard]] std::string title() const;

  Task<void> onClickEncryptKeys();
  // Works on its own copy of the password and wipes it.
  Task<void> _createAndEncryptWallet(TextInput pwd);
  void onInputChanged() { updateMe(); }
  Task<void> onFinish();
  Task<void> _goToServerPage();

  // Makes the wallet the current wallet of the application.
  void setWallet(std::shared_ptr<Wallet> wallet);

 protected:
  void wipeInput() override;

 private:
  // Forgets the wallet this screen made current when creating it failed.
  void _dropCreated(MainController& mainController);

  std::shared_ptr<Wallet> _created;  // the wallet this screen made current
};

}  // namespace vorlix

/*
 * Drives the wallet-creation screen. The three text inputs gate creation through allowEncrypt, and
 * onClickEncryptKeys runs _createAndEncryptWallet on a copy of the password. Creation makes the
 * new wallet current before its keys exist, then creates and encrypts the account's keys and
 * stores the wallet. Any failed step logs the steps so far, sets fatalError and forgets the wallet
 * through _dropCreated. onFinish then replaces this screen with the server screen.
 */
#include "ui/wallet/create_wallet_controller.h"

#include <stdexcept>

#include "app/main_controller.h"
#include "ui/home/index_controller.h"
#include "ui/voting_server/server_url_controller.h"
#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "CreateWalletController";

// The length as the person sees it: characters, not bytes (UTF-16 code
// units, so a character outside the basic plane counts twice).
size_t textLength(std::string_view utf8) {
  // Example: "Zoë" is four bytes, and the second byte of ë is a continuation byte, giving 3. A
  // character whose lead byte is 0xF0 or above counts 2.
  size_t length = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    length += c >= 0xF0 ? 2 : 1;
  }
  return length;
}

}  // namespace

std::shared_ptr<CreateWalletController> CreateWalletController::create() {
  auto controller = std::make_shared<CreateWalletController>();
  controller->initController();
  return controller;
}

void CreateWalletController::initController() {
  nameController.clear();
  pwdController.clear();
  pwdRepeatController.clear();
  walletCreated = false;
}

bool CreateWalletController::allowEncrypt() const {
  // The name is measured in characters, so a two-letter name such as "Ää" passes although it takes
  // four bytes.
  return pwdController.text == pwdRepeatController.text && !isCreating &&
         textLength(nameController.text) >= 2;
}

std::string CreateWalletController::title() const {
  return walletCreated ? "Schlüsselbund erstellt" : "Schlüsselbund erstellen";
}

void CreateWalletController::setWallet(std::shared_ptr<Wallet> wallet) {
  if (auto mainController = MainController::to()) mainController->wallet = std::move(wallet);
}

void CreateWalletController::wipeInput() {
  nameController.wipe();
  pwdController.wipe();
  pwdRepeatController.wipe();
}

Task<void> CreateWalletController::onClickEncryptKeys() {
  // allowEncrypt includes isCreating, so a second click cannot start a second creation while one
  // runs.
  if (!allowEncrypt()) co_return;
  isCreating = true;
  updateMe();
  // The password is passed by value, so the task wipes its own copy while the field keeps its text
  // until creation succeeds.
  co_await _createAndEncryptWallet(pwdController);
  isCreating = false;
  updateMe();
}

Task<void> CreateWalletController::_createAndEncryptWallet(TextInput pwd) {
  // The destructor wipes the copy on every way out of the coroutine: the early co_return, the
  // normal end and the catch.
  struct WipeOnExit {
    TextInput& input;
    ~WipeOnExit() { input.wipe(); }
  } wipeCopy{pwd};
  auto mainController = MainController::to();
  std::string stepLog;
  try {
    if (!mainController) throw std::runtime_error("no application controller");
    stepLog += "Create Wallet..";
    _created = std::make_shared<Wallet>();
    // The wallet is current from here on, so every failure path below must undo that through
    // _dropCreated.
    setWallet(_created);
    stepLog += "\nCreate Wallet: OK";

    _created->pwdBytes = passwordFromUtf8(pwd.text);

    stepLog += "\nCreate Account..";
    auto account = std::make_shared<Account>();
    account->mode = Mode::wallet;
    account->name = nameController.text;
    _created->account = account;
    stepLog += "\nCreate Account: OK";

    stepLog += "\nCreate Keys...";
    // A key failure takes no exception path: it logs the steps so far, drops the wallet and
    // returns at once.
    if (!account->createNewKeys()) {
      stepLog += "\nCreate Keys: FAILS";
      Log::e(kTag, "_createAndEncryptWallet: " + stepLog);
      fatalError = true;
      _dropCreated(*mainController);
      updateMe();
      co_return;
    }
    stepLog += "\nCreate Keys: OK";

    stepLog += "\nEncrypt Keys...";
    // The keys are encrypted with the password bytes already kept in the wallet.
    if (!account->encryptKeys(*_created->pwdBytes)) throw std::runtime_error("encryptKeys failed");
    stepLog += "\nEncrypt Keys: OK";

    stepLog += "\nEncrypt onWalletChanged...";
    // A failed store is turned into an exception, so the catch logs it with the steps and drops
    // the wallet.
    if (StoreResult saved = mainController->onWalletDecrypted(_created); !saved)
      throw std::runtime_error(saved.error);
    if (StoreResult saved = mainController->onWalletChanged(false); !saved)
      throw std::runtime_error(saved.error);
    stepLog += "\nEncrypt onWalletChanged: OK";
    stepLog += "\nGo to Server Page";

    fatalError = false;
    walletCreated = true;
    // The password is in the wallet now; the fields need not keep it.
    pwdController.wipe();
    pwdRepeatController.wipe();
  } catch (const std::exception& e) {
    stepLog += std::string("\n\nerror: ") + e.what();
    Log::e(kTag, "_createAndEncryptWallet: " + stepLog);
    // The full step log is kept for the screen, showing which step failed.
    fatalErrorText = stepLog;
    fatalError = true;
    if (mainController) _dropCreated(*mainController);
  }
  updateMe();
}

void CreateWalletController::_dropCreated(MainController& mainController) {
  // A wallet that was not stored must not look open on the home screen.
  if (_created && mainController.wallet == _created) mainController.forgetKey();
  _created.reset();
}

Task<void> CreateWalletController::onFinish() { co_await _goToServerPage(); }

Task<void> CreateWalletController::_goToServerPage() {
  // The home screen is refreshed first so that it shows the new wallet when the server screen is
  // left.
  if (auto index = IndexController::to()) index->updateMe();
  Window* shown = window();
  if (!shown) co_return;
  // Leaving the server screen returns to the home screen.
  co_await shown->replace(*this, ServerUrlController::create());
}

}  // namespace vorlix

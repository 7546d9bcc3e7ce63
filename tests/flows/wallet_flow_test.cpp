// The keychain screens: creating, unlocking, importing and exporting a
// wallet, driven from the home screen.

#include <fstream>
#include <functional>
#include <iterator>

#include "flow_fixture.h"
#include "ui/voting_server/server_url_controller.h"
#include "ui/wallet/create_wallet_controller.h"
#include "ui/wallet/decrypt_wallet_controller.h"
#include "ui/wallet/export_wallet.h"
#include "ui/wallet/import_controller.h"
#include "utils/date_time.h"

namespace vorlix::test {
namespace {

// Reads the whole file in binary mode so it compares byte for byte with the stored wallet text; a
// file that cannot be opened gives an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Binary mode writes the text unchanged; an empty text leaves an empty file, as the import test
// needs.
void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The table gives the rules: the name needs at least two characters, counted as characters, so the
// two-byte "Ö" fails and "Jö" passes; empty passwords are accepted; a password needs an exactly
// equal repeat, case included.
TEST(CreateWalletRules, AllowEncrypt) {
  const struct {
    const char* name;
    const char* pwd;
    const char* repeat;
    bool allowed;
  } cases[] = {
      {"J", "", "", false},
      {"Ö", "geheim", "geheim", false},  // one character, two bytes
      {"Jo", "", "", true},
      {"Jö", "", "", true},
      {"Jo", "geheim", "geheiM", false},
      {"Jo", "geheim", "", false},
      {"Jo", "geheim", "geheim", true},
  };
  for (const auto& c : cases) {
    // A fresh controller for each case, so no input or flag carries over.
    CreateWalletController controller;
    controller.nameController.setText(c.name);
    controller.pwdController.setText(c.pwd);
    controller.pwdRepeatController.setText(c.repeat);
    EXPECT_EQ(controller.allowEncrypt(), c.allowed)
        << c.name << " / " << c.pwd << " / " << c.repeat;
    // While creating, encryption is refused for every input, valid ones included.
    controller.isCreating = true;
    EXPECT_FALSE(controller.allowEncrypt()) << c.name;
  }
}

TEST_F(FlowTest, CreatingAWalletStoresItAndOpensIt) {
  std::shared_ptr<CreateWalletController> create;
  // The hook runs when a screen is opened, so create is set before goToCreateWallet returns its
  // flow.
  window.onOpen = [&](std::shared_ptr<ScreenController> screen) {
    create = std::dynamic_pointer_cast<CreateWalletController>(screen);
  };
  LogCapture log;
  auto flow = index->goToCreateWallet();
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->title(), "Schlüsselbund erstellen");

  create->nameController.setText("Jo Doe");
  create->pwdController.setText("geheim");
  create->onInputChanged();
  // With the repeat still empty, encryption stays refused.
  EXPECT_FALSE(create->allowEncrypt());
  create->pwdRepeatController.setText("geheim");
  EXPECT_TRUE(create->allowEncrypt());
  // runSync drives the create task to its end.
  runSync(create->onClickEncryptKeys());

  EXPECT_TRUE(create->walletCreated);
  EXPECT_FALSE(create->fatalError);
  EXPECT_FALSE(create->isCreating);
  EXPECT_EQ(create->title(), "Schlüsselbund erstellt");
  // The typed password is cleared once the wallet is created.
  EXPECT_TRUE(create->pwdController.text.empty());
  ASSERT_NE(mc->wallet, nullptr);
  EXPECT_EQ(mc->wallet->account->name, "Jo Doe");
  EXPECT_EQ(mc->wallet->account->mode, Mode::wallet);
  EXPECT_TRUE(mc->wallet->account->keyPairX && mc->wallet->account->keyPairEd);
  EXPECT_NE(mc->userBox, nullptr);
  const auto stored = mc->getYamlWallet(mc->wallet->walledId());
  ASSERT_TRUE(stored.has_value());
  // Stored with the keys protected by the password.
  auto reread = Wallet::fromYaml(*stored);
  ASSERT_NE(reread, nullptr);
  EXPECT_FALSE(reread->decryptAccounts(passwordFromUtf8("falsch")));
  EXPECT_TRUE(reread->decryptAccounts(passwordFromUtf8("geheim")));
  // No log line may contain the password.
  for (const auto& line : log.lines) EXPECT_EQ(line.find("geheim"), std::string::npos) << line;

  // "Verstanden": the server screen follows; leaving it returns home.
  window.onOpen = [this](std::shared_ptr<ScreenController> screen) {
    // Leaving the server screen at once stands for the user going back from it.
    if (std::dynamic_pointer_cast<ServerUrlController>(screen)) window.goBack();
  };
  runSync(create->onFinish());
  EXPECT_EQ(window.openedScreens.back(), typeid(ServerUrlController));
  // The create flow then ends with a null result and home is on top again.
  runSync(std::move(flow));
  EXPECT_EQ(window.top(), index);
  EXPECT_TRUE(log.contains("goToCreateWallet => result: null"));
  // With a wallet open, home shows only the connect card.
  EXPECT_EQ(cardKinds(), std::vector<IndexCardKind>{IndexCardKind::connect});
}

TEST_F(FlowTest, CreatingFailsVisiblyWhenTheWalletCannotBeStored) {
  auto create = CreateWalletController::create();
  window.showRoot(create);
  // Without the box, storing the wallet fails after the keys are encrypted.
  mc->walletsBox.reset();
  create->nameController.setText("Jo");
  create->pwdController.setText("geheim");
  create->pwdRepeatController.setText("geheim");
  runSync(create->onClickEncryptKeys());

  EXPECT_FALSE(create->walletCreated);
  EXPECT_TRUE(create->fatalError);
  // rfind with position 0 is a prefix test: the text starts with the steps that succeeded.
  EXPECT_EQ(create->fatalErrorText.rfind("Create Wallet..\nCreate Wallet: OK", 0), 0u)
      << create->fatalErrorText;
  EXPECT_NE(
      create->fatalErrorText.find("\nEncrypt Keys: OK\nEncrypt onWalletChanged...\n\nerror: "),
      std::string::npos)
      << create->fatalErrorText;
  // The step after storing is never reached, and the password never appears in the error text.
  EXPECT_EQ(create->fatalErrorText.find("Go to Server Page"), std::string::npos);
  EXPECT_EQ(create->fatalErrorText.find("geheim"), std::string::npos);
  // The unsaved wallet does not stay open; the input may be tried again.
  EXPECT_EQ(mc->wallet, nullptr);
  EXPECT_FALSE(create->isCreating);
  EXPECT_TRUE(create->allowEncrypt());
}

TEST_F(FlowTest, WrongOrEmptyPasswordKeepsTheWalletLocked) {
  openWallet(makeUnlockedWallet("Anna", "geheim"));
  // forgetKey locks the wallet again; the stored copy is then chosen from the box.
  mc->forgetKey();
  auto stored = mc->walletsInBox().at(0);

  auto flow = index->onWalletChoose(stored);
  auto unlock = std::dynamic_pointer_cast<DecryptWalletController>(window.top());
  ASSERT_NE(unlock, nullptr);
  // Both a wrong and an empty password enable the button but fail to decrypt; pump(0) lets the
  // queued decryption run.
  for (const char* wrong : {"falsch", ""}) {
    unlock->pwdController.setText(wrong);
    EXPECT_TRUE(unlock->allowDecrypt());
    unlock->onClickDecryptWallet();
    pump(0);
    EXPECT_EQ(unlock->errorText, "Passwort falsch") << wrong;
    EXPECT_FALSE(unlock->isDecrypting);
    EXPECT_EQ(window.top(), unlock);
    // A failed attempt leaves the stored account without keys and opens no wallet.
    EXPECT_FALSE(stored->account->keyPairX.has_value());
    EXPECT_EQ(mc->wallet, nullptr);
  }

  unlock->pwdController.setText("geheim");
  unlock->onClickDecryptWallet();
  runSync(std::move(flow));
  EXPECT_EQ(window.top(), index);
  // The opened wallet is the same object as the one in the box.
  EXPECT_EQ(mc->wallet, stored);
  EXPECT_TRUE(stored->account->keyPairEd.has_value());
}

TEST_F(FlowTest, ImportRejectsFilesThatAreNoWallet) {
  const struct {
    const char* name;
    std::optional<std::string> content;  // none: the dialog is cancelled
    std::optional<std::string> error;
  } cases[] = {
      {"cancelled", std::nullopt, std::nullopt},
      {"not YAML", "\"unclosed: [", ImportController::kWrongFile},
      {"no wallet account", "SERVER: []\n", ImportController::kWrongFile},
      {"empty file", "", ImportController::kWrongFile},
  };
  auto import = ImportController::create();
  window.showRoot(import);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.content) {
      // Every case overwrites the same file.
      const auto file = home / "wallet.txt";
      writeFile(file, *c.content);
      // The queued path is the answer to the next open-file dialog.
      window.openFileAnswers.push_back(file);
    }
    runSync(import->loadWalletFile());
    EXPECT_EQ(import->errorMessage, c.error);
    EXPECT_EQ(window.top(), import);
    // No case stores a wallet.
    EXPECT_TRUE(mc->walletsInBox().empty());
  }
}

TEST_F(FlowTest, ExportNamesTheFileAndWritesTheStoredText) {
  setDateTimeNowForTesting([] { return localDateTime(2024, 3, 5, 14, 7, 1); });
  openWallet(makeUnlockedWallet("Jö Doe/x.y", "geheim"));
  // The stored YAML is what the export must write unchanged.
  const std::string stored = *mc->getYamlWallet(mc->wallet->walledId());
  // Traced from the name "Jö Doe/x.y": "ö", the space and "/" each become '-', '.' is kept, giving
  // "J--Doe-x.y"; the clock 2024-03-05 14:07 gives "240305-1407".
  const std::string expectedName = "Vorlix-J--Doe-x.y-240305-1407.txt";

  // Cancelled: nothing written, nothing confirmed.
  EXPECT_FALSE(runSync(ExportWallet::download(&window)));
  EXPECT_TRUE(window.messages.empty());

  const auto target = home / "export.txt";
  window.saveFileAnswers.push_back(target);
  // The clock moves on 58 seconds but stays in minute 14:07, so both proposed names are equal.
  setDateTimeNowForTesting([] { return localDateTime(2024, 3, 5, 14, 7, 59); });
  runSync(index->handleMenuClick(IndexMenuItem::exportWallet));
  // One name from the cancelled call and one from the menu export.
  EXPECT_EQ(window.proposedSaveNames, (std::vector<std::string>{expectedName, expectedName}));
  EXPECT_EQ(readFile(target), stored);
  EXPECT_EQ(window.messages,
            std::vector<std::string>{"Die Datei wurde gespeichert in: " + target.string()});

  // Deleted, then imported again from the file: listed and open again.
  window.okCancelAnswers.push_back(true);
  runSync(index->deleteWallet());
  ASSERT_TRUE(mc->walletsInBox().empty());

  window.openFileAnswers.push_back(target);
  // When the unlock screen opens during the import, the hook types the password and unlocks at
  // once.
  window.onOpen = [](std::shared_ptr<ScreenController> screen) {
    if (auto unlock = std::dynamic_pointer_cast<DecryptWalletController>(screen)) {
      unlock->pwdController.setText("geheim");
      unlock->onClickDecryptWallet();
    }
  };
  auto flow = index->goToImportWallet();
  // Index 0 of the stack is home, so index 1 is the import screen.
  auto import = std::dynamic_pointer_cast<ImportController>(window.stack().at(1));
  ASSERT_NE(import, nullptr);
  runSync(import->loadWalletFile());
  runSync(std::move(flow));
  EXPECT_EQ(window.top(), index);
  ASSERT_EQ(mc->walletsInBox().size(), 1u);
  EXPECT_EQ(mc->walletsInBox()[0]->account->name, "Jö Doe/x.y");
  ASSERT_NE(mc->wallet, nullptr);
  // The home title carries the opened wallet's name.
  EXPECT_EQ(index->title(), "Vorlix Client (Jö Doe/x.y)");
}

TEST_F(FlowTest, LeavingTheUnlockScreenOfAnImportImportsNothing) {
  auto wallet = makeUnlockedWallet("Anna", "geheim");
  const auto file = home / "anna.txt";
  writeFile(file, wallet->toYaml());
  window.openFileAnswers.push_back(file);

  auto flow = index->goToImportWallet();
  auto import = std::dynamic_pointer_cast<ImportController>(window.top());
  ASSERT_NE(import, nullptr);
  // The load stops at the unlock screen; going back from it cancels that step.
  auto loading = import->loadWalletFile();
  ASSERT_NE(std::dynamic_pointer_cast<DecryptWalletController>(window.top()), nullptr);
  window.goBack();
  runSync(std::move(loading));

  EXPECT_EQ(window.top(), import);
  // Leaving the unlock screen counts as neither an error nor an import.
  EXPECT_FALSE(import->errorMessage.has_value());
  EXPECT_EQ(mc->wallet, nullptr);
  EXPECT_TRUE(mc->walletsInBox().empty());
  window.goBack();
  runSync(std::move(flow));
  // With no wallet, home shows the welcome, create and import cards.
  EXPECT_EQ(cardKinds(),
            (std::vector<IndexCardKind>{IndexCardKind::welcome, IndexCardKind::createWallet,
                                        IndexCardKind::importWallet}));
}

TEST_F(FlowTest, ClosedScreensAreDroppedAndWipeWhatWasTyped) {
  openWallet(makeUnlockedWallet("Anna", "geheim"));
  mc->forgetKey();
  auto stored = mc->walletsInBox().at(0);

  const struct {
    const char* name;
    // Opens the screen from home and returns the task that ends when it is left.
    std::function<Task<void>(FlowTest&)> open;
    // Types into the screen (and acts); answers the inputs typed into.
    std::function<std::vector<TextInput*>(ScreenController&)> type;
    // Whether the controller is still found through its static to().
    std::function<bool()> registered;
  } cases[] = {
      {"unlock, wrong password, back",
       [stored](FlowTest& t) { return t.index->onWalletChoose(stored); },
       [](ScreenController& screen) {
         auto& unlock = dynamic_cast<DecryptWalletController&>(screen);
         unlock.pwdController.setText("falsch-123");
         unlock.onClickDecryptWallet();
         EXPECT_EQ(unlock.errorText, "Passwort falsch");
         return std::vector<TextInput*>{&unlock.pwdController};
       },
       [] { return DecryptWalletController::to() != nullptr; }},
      {"create, typed, back", [](FlowTest& t) { return t.index->goToCreateWallet(); },
       [](ScreenController& screen) {
         auto& create = dynamic_cast<CreateWalletController&>(screen);
         create.nameController.setText("Bert");
         create.pwdController.setText("geheim-1");
         // Differing passwords, so nothing is created.
         create.pwdRepeatController.setText("geheim-2");
         return std::vector<TextInput*>{&create.nameController, &create.pwdController,
                                        &create.pwdRepeatController};
       },
       [] { return CreateWalletController::to() != nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Task<void> flow = c.open(*this);
    std::shared_ptr<ScreenController> screen = window.top();
    // The opened screen must be on top, not home.
    ASSERT_NE(screen, index);
    std::vector<std::pair<const char*, size_t>> typed;
    for (TextInput* input : c.type(*screen))
      typed.emplace_back(input->text.data(), input->text.size());
    EXPECT_TRUE(c.registered());

    window.goBack();
    runSync(std::move(flow));
    EXPECT_EQ(window.top(), index);
    // Leaving removes the controller from the registry.
    EXPECT_FALSE(c.registered());
    // The characters are overwritten where they were, not merely cut off.
    for (const auto& [data, size] : typed)
      EXPECT_EQ(std::string(data, size), std::string(size, '\0'));
    std::weak_ptr<ScreenController> dropped = screen;
    screen.reset();
    // Once the local pointer is released the controller is gone, so nothing else still holds it.
    EXPECT_TRUE(dropped.expired());
  }
}

}  // namespace
}  // namespace vorlix::test

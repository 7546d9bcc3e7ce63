#pragma once
// Importing a wallet from a file the person chooses: the file is read as a
// wallet text, unlocked on the unlock screen and then stored. The screen
// closes with the imported, unlocked wallet (a std::shared_ptr<Wallet> in
// the result), or with nothing.

#include <memory>
#include <optional>
#include <string>

#include "async/task.h"
#include "utils/controller_registry.h"
#include "objects/wallet.h"
#include "ui/screen_controller.h"
#include "ui/window.h"

namespace vorlix {

class ImportController : public Screen<ImportController> {
 public:
  static constexpr const char* kWrongFile = "Wrong wallet file";
  static constexpr const char* kFailedTitle = "Schlüsselbund importieren";

  std::shared_ptr<Wallet> wallet;           // read from the chosen file
  std::optional<std::string> errorMessage;  // shown in red above the button

  static std::shared_ptr<ImportController> create();

  void initController();
  Task<void> loadWalletFile();
  Task<void> _loadWalletFile();
  // Asks before a stored wallet with the same id is replaced; a failed save
  // is shown and leaves the wallet closed.
  Task<void> _onWalletDecrypted(std::shared_ptr<Wallet> unlocked);

  // The question before replacing a stored wallet, saying which copy is newer.
  [[nodiscard]] static OkCancelDialog replaceDialog(const Wallet* stored, const Wallet& imported);
};

}  // namespace vorlix

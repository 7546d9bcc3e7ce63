#pragma once
// Exporting the current wallet to a file the person chooses: the file holds
// exactly the wallet text kept in the wallets store (private keys encrypted
// with the password, user ids encrypted).

#include "async/task.h"

namespace vorlix {

class Window;

class ExportWallet {
 public:
  static constexpr const char* kSavedMessage = "Die Datei wurde gespeichert in: ";
  static constexpr const char* kFailedTitle = "Schlüsselbund exportieren";
  static constexpr const char* kFailedMessage = "Die Datei konnte nicht gespeichert werden.";

  // Offers "Vorlix-<name>-<yyMMdd-HHmm>.txt" in the save dialog, writes the
  // stored wallet text and confirms with a snack bar. True when the file was
  // written (readable by its owner only); false when there is no stored
  // wallet, the person cancelled or the file could not be written, which is
  // shown in a dialog.
  static Task<bool> download(Window* window);
};

}  // namespace vorlix

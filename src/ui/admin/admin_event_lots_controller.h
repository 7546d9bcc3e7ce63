#pragma once
// The participation-code overview of one administered event: how many codes
// the server made and how many this device keeps, and the way to every code
// action (generate, copy, import, the list of codes).
//
// It works on the event overview's LotController, which holds the event's
// code store open while the overview is; the event is the overview's shared
// record, whose counters a refresh brings up to date.

#include <cstdint>
#include <memory>
#include <string>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/admin/admin_controller.h"
#include "ui/admin/lot_controller.h"
#include "ui/screen_controller.h"

namespace vorlix {

class AdminEventLotsController : public Screen<AdminEventLotsController> {
 public:
  static constexpr const char* kTitle = "Teilnahmecodes";
  static constexpr const char* kRefresh = "Aktualisieren";
  static constexpr const char* kCodesTitle = "Teilnahmecodes";
  static constexpr const char* kStored = "Gespeicherte Codes:";
  static constexpr const char* kAvailable = "Verfügbare Codes:";
  static constexpr const char* kGenerate = "Codes erzeugen";
  static constexpr const char* kCopy = "Codes kopieren";
  static constexpr const char* kEdit = "Codes bearbeiten";
  static constexpr const char* kImport = "Codes importieren";
  static constexpr const char* kImportClipboard = "Aus dem Clipboard";
  static constexpr const char* kImportFile = "Aus einer Datei …";
  static constexpr const char* kImportFileTitle = "Teilnahmecodes importieren";
  static constexpr const char* kCopied = "Codes wurden in das Clipboard kopiert";
  static constexpr const char* kClipboardEmpty = "Das Clipboard enthält keinen Text.";
  static constexpr const char* kFileUnreadable =
      "Die Datei konnte nicht gelesen werden (zu groß oder kein Text).";

  std::shared_ptr<Account> account;
  std::shared_ptr<VotingEvent> event;
  std::shared_ptr<LotController> lots;
  std::shared_ptr<VotingServer> server;
  std::shared_ptr<AdminController> admin;
  // The last exchange or import: busy flag and error of this screen.
  ServerResponse response;

  static std::shared_ptr<AdminEventLotsController> create(std::shared_ptr<Account> account,
                                                          std::shared_ptr<VotingEvent> event,
                                                          std::shared_ptr<LotController> lots,
                                                          std::shared_ptr<VotingServer> server);

  // Says at once when the event's code store could not be opened.
  void onFirstFrame() override;
  // Reads the event's details again (its code counters among them).
  Task<void> onRefresh();
  // The generation screen; the details are read again when it stored codes.
  Task<void> onGoToAdminEventLotsReg();
  // The list of codes.
  Task<void> onGoToAdminEventLotsList();
  // Every stored code as the copy text on the clipboard.
  Task<void> onCopyLotListClipboard();
  // A copy text of this event's codes, from the clipboard or a text file.
  Task<void> onImportFromClipboard();
  Task<void> onImportFromFile();

  [[nodiscard]] bool storeOpen() const { return lots && lots->isOpen(); }
  // "0" while the store is not open.
  [[nodiscard]] std::string storedCount() const;
  [[nodiscard]] std::string availableCount() const;
  // Copy and the list exist once the store holds a code.
  [[nodiscard]] bool hasCodes() const { return storeOpen() && lots->count() > 0; }
  [[nodiscard]] bool allowRegisterLots() const;
  [[nodiscard]] bool busy() const { return response.isBusy || (lots && lots->busy()); }
  [[nodiscard]] const std::string& eventName() const { return event->name; }
  [[nodiscard]] std::string eventDate() const;
  [[nodiscard]] std::string createdLine() const;

 private:
  Task<void> importText(std::optional<std::string> text, std::string missing);
  // The reason the store is not open, as the screen shows it.
  bool requireStore();
};

}  // namespace vorlix

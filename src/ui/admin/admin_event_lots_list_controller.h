#pragma once
// The list of an event's participation codes: every stored code with its
// status, a search as one types, copying one code, and invalidating codes
// on the server, one at a time or every active one at once.
//
// Codes are referred to by their position in the event's LotController,
// which never changes (codes are only appended), so a search result is a
// list of positions that stays valid while statuses change.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "ui/admin/lot_controller.h"
#include "ui/screen_controller.h"
#include "utils/text_input.h"

namespace vorlix {

class AdminEventLotsListController : public Screen<AdminEventLotsListController> {
 public:
  static constexpr const char* kTitle = "Teilnahmecodes";
  static constexpr const char* kCardTitle = "Teilnahmecodes";
  static constexpr const char* kSearchHint = "Suche nach Teilnahmecode";
  static constexpr const char* kDeactivate = "Aktive Codes deaktivieren";
  static constexpr const char* kDeactivateTitle = "Aktive Teilnahmecodes deaktivieren";
  static constexpr const char* kDeactivateText =
      "Bist Du sicher, dass Du alle aktiven Teilnahmecodes deaktivieren möchtest?\n\n"
      "Dieser Vorgang kann nicht rückgängig gemacht werden.";
  static constexpr const char* kDeactivateOk = "Deaktivieren";
  static constexpr const char* kCopy = "Kopieren";
  static constexpr const char* kStatus = "Status";
  static constexpr const char* kCopied = "Teilnahmecode wurde in das Clipboard kopiert";
  static constexpr const char* kNoCodes = "Es sind keine Teilnahmecodes gespeichert.";
  static constexpr const char* kNothingFound = "Kein Teilnahmecode enthält diesen Text.";
  // The list's height until the screen is measured, and its least height.
  static constexpr int kInitialListHeight = 300;
  static constexpr int kMinListHeight = 200;

  std::shared_ptr<Account> account;
  std::shared_ptr<VotingEvent> event;
  std::shared_ptr<LotController> lots;
  std::shared_ptr<VotingServer> server;
  ServerResponse response;
  TextInput search;
  // Positions of the codes that contain the search text; none without one.
  std::optional<std::vector<size_t>> searchResult;
  int lotListHeight = kInitialListHeight;

  static std::shared_ptr<AdminEventLotsListController> create(
      std::shared_ptr<Account> account, std::shared_ptr<VotingEvent> event,
      std::shared_ptr<LotController> lots, std::shared_ptr<VotingServer> server);

  void onLotCodeSearch(TextInput text);
  void onCopyLotToClipboard(size_t position);
  // Asks, then invalidates every active code in one message.
  Task<void> onDeactivateActive();
  // Sets the codes at those positions to the status: only invalidation
  // (0) changes anything, on the server first.
  Task<void> onLotCodeStatusChanged(std::vector<size_t> positions, int status);

  // Heights measured by the page: the visible body, everything above the
  // list (the event card, the card's head, the search field) and everything
  // below it (the row of buttons, margins). The list takes the rest.
  void onBodySize(int height);
  void onTitleSize(int height);
  void onButtonsSize(int height);

  // The rows: positions in the code store. Without a search every code is
  // shown in store order, and row n is position n.
  [[nodiscard]] size_t shownCount() const;
  [[nodiscard]] size_t shownPosition(size_t row) const;
  // Changes whenever the rows shown change (a search, codes added).
  [[nodiscard]] uint64_t rowsVersion() const { return _rowsVersion; }
  [[nodiscard]] std::optional<LotCode> codeAt(size_t position) const;
  // The statuses a code's drop-down offers, the current one among them.
  [[nodiscard]] static std::vector<std::pair<int, std::string>> statusChoices(int status);
  [[nodiscard]] int64_t activeLotCodeCount() const;
  [[nodiscard]] bool allowDeactivate() const;
  [[nodiscard]] bool busy() const { return response.isBusy; }
  // The line under an empty list ("" while codes are shown).
  [[nodiscard]] std::string emptyText() const;
  [[nodiscard]] const std::string& eventName() const { return event->name; }
  [[nodiscard]] std::string eventDate() const;
  [[nodiscard]] std::string createdLine() const;

 private:
  void wipeInput() override { search.wipe(); }
  void updateLotListWidget();

  std::optional<int> _bodySize;
  std::optional<int> _titleSize;
  std::optional<int> _buttonsSize;
  uint64_t _rowsVersion = 0;
};

}  // namespace vorlix

#pragma once
// The participation codes an administrator keeps for one event: the event's
// encrypted code store, held open while the event overview is open, and
// what is done with the codes: generating them on the server, invalidating
// them there, copying them out as text and importing such a text again.
//
// The codes are kept in memory in store order; a code's position is its key
// in the store. Callers refer to codes by position and get copies, so no
// one holds a reference into the list while it changes. The controller is
// shared (std::shared_ptr) by the screens that use it; whoever awaits one
// of its tasks keeps it alive until the task ends.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "async/task.h"
#include "exchange/server_response.h"
#include "objects/account.h"
#include "objects/lot_code.h"
#include "objects/storage/store.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"

namespace vorlix {

// What an import took and why the rest was left out.
struct LotImportResult {
  int64_t taken = 0;
  int64_t duplicates = 0;  // already stored, or twice in the text
  int64_t otherEvent = 0;  // lines under the header of another event
  int64_t badStatus = 0;   // a status other than 0, 1 or 2
  int64_t malformed = 0;   // not a code line of the copy text
  // Set when nothing could be taken at all (no store, a failed write).
  std::optional<std::string> error;

  // The German summary shown to the person.
  [[nodiscard]] std::string message() const;
};

class LotController {
 public:
  // The most codes the server hands out in one answer; larger counts are
  // asked for in several requests.
  static constexpr int64_t kMaxCodesPerRequest = 10'000;
  // Bounds of an imported text: lines and the length of one code.
  static constexpr size_t kMaxImportLines = 1'000'000;
  static constexpr size_t kMaxCodeLength = 256;
  static constexpr const char* kCopyHeader = "lot-code;status;";

  static constexpr const char* kNoStore = "Der Codespeicher ist nicht geöffnet.";
  static constexpr const char* kNoAccount = "Kein Schlüsselbund geöffnet.";
  static constexpr const char* kBusy = "Es läuft bereits eine Anfrage.";
  static constexpr const char* kNoCodesInAnswer =
      "Die Antwort des Servers enthält keine Teilnahmecodes.";
  static constexpr const char* kUndecryptable =
      "Die Teilnahmecodes des Servers konnten nicht entschlüsselt werden.";
  static constexpr const char* kBadCodeList = "Die Teilnahmecodes des Servers sind nicht lesbar.";
  static constexpr const char* kStoreFailed =
      "Die Teilnahmecodes konnten nicht gespeichert werden.";
  static constexpr const char* kStoreOpenFailed =
      "Der Codespeicher der Veranstaltung konnte nicht geöffnet werden.";
  static constexpr const char* kNotACopyText =
      "Der Text enthält keine kopierten Teilnahmecodes (die Kopfzeile fehlt).";
  static constexpr const char* kNothingToInvalidate = "Es gibt keinen aktiven Teilnahmecode.";

  // Told after each change of the codes or of the busy state.
  using Listener = std::function<void()>;
  // done and total codes of a generation in several requests.
  using Progress = std::function<void(int64_t done, int64_t total)>;

  LotController(std::shared_ptr<VotingServer> server, std::shared_ptr<VotingEvent> event,
                std::shared_ptr<Account> account);
  ~LotController();
  LotController(const LotController&) = delete;
  LotController& operator=(const LotController&) = delete;

  // Opens the event's code store of the current wallet; false and the error
  // in lastError when it cannot be opened.
  bool initController();
  // Takes an opened store (tests, benchmarks) and reads its codes.
  bool initController(std::shared_ptr<Store> store);
  // Flushes and closes the store; the codes are dropped from memory.
  void close();
  [[nodiscard]] bool isOpen() const { return _store != nullptr; }
  [[nodiscard]] const std::string& lastError() const { return _lastError; }
  [[nodiscard]] bool busy() const { return _busy; }

  void setListener(Listener listener) { _listener = std::move(listener); }

  [[nodiscard]] size_t count() const { return _codes.size(); }
  [[nodiscard]] int64_t countWithStatus(int status) const;
  [[nodiscard]] std::optional<LotCode> getLotCodeByIndex(size_t index) const;
  [[nodiscard]] std::vector<LotCode> getLotCodesAvailable() const;
  // Positions of the codes that contain text (same case), in store order.
  [[nodiscard]] std::vector<size_t> indexesContaining(std::string_view text) const;
  // A code's store key and back (members keep the key of their code).
  [[nodiscard]] std::optional<int64_t> keyOfIndex(size_t index) const;
  [[nodiscard]] std::optional<size_t> indexOfKey(int64_t key) const;
  // Gives the codes at those positions status 2 (handed to a member) in one
  // batch; false (logged, nothing changed) when the write fails.
  [[nodiscard]] bool markUsed(const std::vector<size_t>& indexes);
  [[nodiscard]] std::vector<LotCode> getLotCodesByString(std::string_view text) const;

  // Asks the server for count new codes, in requests of at most
  // kMaxCodesPerRequest, and stores each answer's codes in one batch. Stops
  // at the first failure; codes of the answers before it stay stored. While
  // a request runs, another call sends nothing and answers kBusy.
  Task<ServerResponse> requestCodes(int64_t count, Progress progress = {});
  // Stores the codes of a decrypted answer ({"codes": [texts]}) in one batch;
  // the error text, or nothing when they were stored.
  std::optional<std::string> addLotCodesFromServerResponse(std::string_view text);

  // Invalidates the codes at those positions on the server, in one message,
  // and on acceptance writes their new status in one batch. Codes already
  // invalidated or used are left out; a refusal changes nothing.
  Task<ServerResponse> invalidate(std::vector<size_t> indexes);
  // The same for every active code.
  Task<ServerResponse> invalidateActive();

  // One header line with the event id, then "code;status;''" per code.
  [[nodiscard]] std::string copyText() const;
  // Reads a copy text of this event and stores its new codes in one batch.
  LotImportResult importText(std::string_view text);

 private:
  void changed() const;
  ServerResponse failed(std::string message) const;

  std::shared_ptr<VotingServer> _server;
  std::shared_ptr<VotingEvent> _event;
  std::shared_ptr<Account> _account;
  std::shared_ptr<Store> _store;
  std::vector<LotCode> _codes;
  std::vector<StoreKey> _keys;
  std::string _lastError;
  bool _busy = false;
  Listener _listener;
};

}  // namespace vorlix

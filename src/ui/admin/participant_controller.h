#pragma once
// The members an administrator keeps for one event: the event's encrypted
// member store, held open while the event overview is open, the lookup of
// the members' participant ids at the key manager and of their registered
// public keys at the server.
//
// Members are kept in memory in store order (their keys "ID-<id>" compared
// as text). Callers get copies and name members by id, so no one holds a
// reference into the list while it changes. The controller is shared
// (std::shared_ptr) by the screens that use it; whoever awaits one of its
// tasks keeps it alive until the task ends.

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
#include "objects/participant.h"
#include "objects/storage/store.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"

namespace vorlix {

class ParticipantController {
 public:
  // The most members sent in one lookup, key request or deposit envelope.
  static constexpr size_t kMaxBatch = 999;
  // The longest participant id or key text taken from an answer.
  static constexpr size_t kMaxAnswerValueBytes = 200;
  // Where the member-id lookup lies below the key-manager base address.
  static constexpr const char* kLookupPath = "key-manager/profiles2ids.php";

  static constexpr const char* kNoStore = "Der Mitgliederspeicher ist nicht geöffnet.";
  static constexpr const char* kStoreOpenFailed =
      "Der Mitgliederspeicher der Veranstaltung konnte nicht geöffnet werden.";
  static constexpr const char* kStoreFailed = "Die Mitglieder konnten nicht gespeichert werden.";
  static constexpr const char* kNoAccount = "Kein Schlüsselbund geöffnet.";
  static constexpr const char* kNoKeyManager = "Für diesen Server ist kein Key-Manager bekannt.";
  static constexpr const char* kBadLookupAnswer =
      "Die Antwort des Key-Managers passt nicht zu den gesendeten Mitgliedern.";
  static constexpr const char* kNoKeyList = "Die Antwort des Servers enthält keine Schlüsselliste.";

  // Told after each change of the members.
  using Listener = std::function<void()>;

  ParticipantController(std::shared_ptr<VotingServer> server, std::shared_ptr<VotingEvent> event,
                        std::shared_ptr<Account> account);
  ~ParticipantController();
  ParticipantController(const ParticipantController&) = delete;
  ParticipantController& operator=(const ParticipantController&) = delete;

  // Opens the event's member store of the current wallet; false and the
  // error in lastError when it cannot be opened.
  bool initController();
  // Takes an opened store (tests, benchmarks) and reads its members.
  bool initController(std::shared_ptr<Store> store);
  // Flushes and closes the store; the members are dropped from memory.
  void close();
  [[nodiscard]] bool isOpen() const { return _store != nullptr; }
  [[nodiscard]] const std::string& lastError() const { return _lastError; }
  void setListener(Listener listener) { _listener = std::move(listener); }

  [[nodiscard]] const std::shared_ptr<Account>& account() const { return _account; }
  [[nodiscard]] const std::shared_ptr<VotingEvent>& event() const { return _event; }
  [[nodiscard]] const std::shared_ptr<VotingServer>& server() const { return _server; }

  [[nodiscard]] size_t count() const { return _members.size(); }
  [[nodiscard]] std::vector<Participant> participantsAll() const { return _members; }
  [[nodiscard]] std::vector<Participant> participantsWithPubKey() const;
  [[nodiscard]] std::vector<Participant> participantsWithOutPubKey() const;
  [[nodiscard]] int64_t countWithPubKey() const;
  // Members whose code was deposited.
  [[nodiscard]] int64_t codeDelivered() const;
  [[nodiscard]] std::optional<Participant> getParticipantByIndex(size_t index) const;
  [[nodiscard]] std::optional<Participant> participantById(std::string_view id) const;
  [[nodiscard]] bool contains(std::string_view id) const;
  // The member holding the code with that store key, if any.
  [[nodiscard]] std::optional<Participant> participantWithCode(int64_t lotKey) const;

  // Writes the member under its userKey, inserting or replacing.
  StoreResult saveParticipant(const Participant& member);
  // Writes many members in one transaction; nothing changes when it fails.
  StoreResult saveAll(const std::vector<Participant>& members);
  // Removes the member "ID-<id>"; no error when there is none.
  StoreResult deleteParticipant(std::string_view id);

  // Asks the key manager for the participant ids of the members (the first
  // kMaxBatch of them) and saves them in one batch. The answer must hold
  // one entry per member sent, each a single-line text of at most
  // kMaxAnswerValueBytes or null (not found); otherwise nothing changes and
  // the response carries the error. A member whose participant id changes
  // loses the keys read for the old one.
  Task<ServerResponse> requestParticipantIds(std::vector<Participant> members);
  // Asks the server for the registered keys of the members (the first
  // kMaxBatch of them) that have a participant id and saves the keys found
  // in one batch. A failed exchange or an answer without a key list
  // changes nothing.
  Task<ServerResponse> requestParticipantsPublicKey(std::vector<Participant> members);
  // Looks up again the ids of the members with keys, then their keys; then
  // the keys of the members without one. The last failure, if any.
  Task<ServerResponse> checkSavedParticipants();

  // The first kMaxBatch members when there are more, otherwise all.
  static std::vector<Participant> trimList(std::vector<Participant> members);

  // The JSON body of a lookup: [{"id": id}, ...] in list order.
  static std::string lookupBody(const std::vector<Participant>& members);
  // Reads a lookup answer for `expected` members: one entry per member,
  // null for "not found"; nothing when the answer does not fit.
  static std::optional<std::vector<std::optional<std::string>>> readLookupAnswer(
      std::string_view body, size_t expected);
  // The key-manager base address: the setting when given, otherwise the
  // one the server names for its key manager (its address without the
  // trailing "key-manager/"). Empty when neither is known.
  [[nodiscard]] std::string keyManagerBase() const;

 private:
  void changed() const;
  StoreResult writeAll(const std::vector<Participant>& members);
  [[nodiscard]] size_t lowerBound(const std::string& key) const;

  std::shared_ptr<VotingServer> _server;
  std::shared_ptr<VotingEvent> _event;
  std::shared_ptr<Account> _account;
  std::shared_ptr<Store> _store;
  std::vector<Participant> _members;  // in store order
  std::string _lastError;
  Listener _listener;
};

}  // namespace vorlix

/*
 * Keeps one event's members in memory, sorted by their store key, as a mirror of the event's
 * member store, and looks up their participant ids and public keys over the network.
 * initController must run first: it opens or takes the store and reads every member record, and
 * every save or delete fails with kNoStore until it has. writeAll writes to the store first and
 * only then updates the sorted list, so memory never holds what the store refused. Lookups by id
 * use a binary search on that order. The listener is called after each successful change.
 * checkSavedParticipants chains the key-manager id lookup and the server key request.
 */
#include "ui/admin/participant_controller.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "app/main_controller.h"
#include "exchange/http_controller.h"
#include "exchange/soup_exchange.h"
#include "message_type/key_list_request.h"
#include "utils/log.h"
#include "utils/s_utils.h"
#include "utils/settings.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "ParticipantController";
constexpr std::chrono::milliseconds kKeyManagerTimeout{10'000};
// kLookupPath already starts with this folder, so keyManagerBase strips it from the server's
// address to keep it from appearing twice.
constexpr std::string_view kKeyManagerFolder = "key-manager/";

// Only the error message is set; every other field keeps its default.
ServerResponse failed(std::string message) {
  ServerResponse response;
  response.setErrorMessage(std::move(message));
  return response;
}

// A single-line text of bounded length without control characters: what
// may be taken from an answer as an id or a key.
bool plainValue(std::string_view text) {
  if (text.empty() || text.size() > ParticipantController::kMaxAnswerValueBytes) return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Only C0 control bytes and DEL are refused; bytes from 0x80 up pass, so UTF-8 text is
    // accepted, and its length is counted in bytes, not characters.
    return byte < 0x20 || byte == 0x7f;
  });
}

std::string withSlash(std::string url) {
  // An empty address stays empty, so callers can still test it for "not known".
  if (!url.empty() && url.back() != '/') url += '/';
  return url;
}

}  // namespace

// A null event is replaced by a default one, so _event is never null; server and account may be
// null and are checked by the tasks that need them.
ParticipantController::ParticipantController(std::shared_ptr<VotingServer> server,
                                             std::shared_ptr<VotingEvent> event,
                                             std::shared_ptr<Account> account)
    : _server(std::move(server)),
      _event(event ? std::move(event) : std::make_shared<VotingEvent>()),
      _account(std::move(account)) {}

// Closing flushes the store before the controller goes away.
ParticipantController::~ParticipantController() { close(); }

bool ParticipantController::initController() {
  auto main = MainController::to();
  std::string error;
  // Without a main controller no store is opened and the error text stays empty; an already open
  // store is left untouched.
  std::shared_ptr<Store> store = main ? main->getEventBoxParticipants(*_event, &error) : nullptr;
  if (!store) {
    _lastError = kStoreOpenFailed;
    Log::e(kTag, "initController: " + error);
    // The listener is told about failures too, so a screen can show lastError.
    changed();
    return false;
  }
  return initController(std::move(store));
}

bool ParticipantController::initController(std::shared_ptr<Store> store) {
  if (!store) return false;
  _store = std::move(store);
  _members.clear();
  // This reserves room for every store entry, including those that are not member records.
  _members.reserve(_store->count());
  size_t unreadable = 0;
  for (size_t i = 0; i < _store->count(); ++i) {
    const auto* key = std::get_if<std::string>(&_store->keyAt(i));
    // Keys that are not text, or text keys without the member prefix, are other kinds of records
    // and are skipped without counting them as unreadable.
    if (!key || !key->starts_with(Participant::kKeyPrefix)) continue;
    std::optional<Participant> member = Participant::fromRecord(_store->valueAt(i));
    // A record whose id does not match its key would be written elsewhere
    // on the next save; it is left where it is.
    if (!member || member->userKey() != *key) {
      ++unreadable;
      continue;
    }
    _members.push_back(std::move(*member));
  }
  // The store lists text keys in text order; kept that way here.
  std::stable_sort(
      _members.begin(), _members.end(),
      [](const Participant& a, const Participant& b) { return a.userKey() < b.userKey(); });
  if (unreadable) Log::w(kTag, "initController: unreadable records: " + std::to_string(unreadable));
  Log::d(kTag, "initController: members: " + std::to_string(_members.size()));
  _lastError.clear();
  changed();
  return true;
}

void ParticipantController::close() {
  if (!_store) return;
  // A failed flush is only logged, and closing goes on, so close never reports an error.
  if (StoreResult flushed = _store->flush(); !flushed) Log::e(kTag, "close: " + flushed.error);
  _store->close();
  _store.reset();
  // count() is 0 afterwards and isOpen() is false; lastError keeps its value.
  _members.clear();
}

void ParticipantController::changed() const {
  if (_listener) _listener();
}

std::vector<Participant> ParticipantController::participantsWithPubKey() const {
  std::vector<Participant> found;
  for (const auto& member : _members) {
    if (member.k) found.push_back(member);
  }
  return found;
}

std::vector<Participant> ParticipantController::participantsWithOutPubKey() const {
  std::vector<Participant> found;
  for (const auto& member : _members) {
    if (!member.k) found.push_back(member);
  }
  return found;
}

int64_t ParticipantController::countWithPubKey() const {
  return std::count_if(_members.begin(), _members.end(),
                       [](const Participant& member) { return member.k.has_value(); });
}

int64_t ParticipantController::codeDelivered() const {
  return std::count_if(_members.begin(), _members.end(),
                       [](const Participant& member) { return member.d; });
}

std::optional<Participant> ParticipantController::getParticipantByIndex(size_t index) const {
  // An index past the end gives nothing instead of throwing.
  if (index >= _members.size()) return std::nullopt;
  return _members[index];
}

size_t ParticipantController::lowerBound(const std::string& key) const {
  // This is a binary search that returns the position where the key is or would be inserted; with
  // members "ID-1" and "ID-3", the key "ID-2" gives 1.
  auto it = std::lower_bound(
      _members.begin(), _members.end(), key,
      [](const Participant& member, const std::string& k) { return member.userKey() < k; });
  return static_cast<size_t>(it - _members.begin());
}

std::optional<Participant> ParticipantController::participantById(std::string_view id) const {
  const std::string key = Participant::userKeyOf(std::string(id));
  const size_t at = lowerBound(key);
  // The found position is accepted only when its id equals the one asked for; otherwise it is just
  // the insertion point of a missing member.
  if (at < _members.size() && _members[at].id == id) return _members[at];
  return std::nullopt;
}

bool ParticipantController::contains(std::string_view id) const {
  return participantById(id).has_value();
}

std::optional<Participant> ParticipantController::participantWithCode(int64_t lotKey) const {
  // This is a linear scan, and the first member in store order with that value wins.
  for (const auto& member : _members) {
    if (member.lk == lotKey) return member;
  }
  return std::nullopt;
}

StoreResult ParticipantController::saveParticipant(const Participant& member) {
  return writeAll({member});
}

StoreResult ParticipantController::saveAll(const std::vector<Participant>& members) {
  return writeAll(members);
}

StoreResult ParticipantController::writeAll(const std::vector<Participant>& members) {
  if (!_store) return StoreResult::failure(kNoStore);
  // An empty list succeeds without touching the store or calling the listener.
  if (members.empty()) return {};
  std::vector<std::pair<StoreKey, Value>> entries;
  entries.reserve(members.size());
  for (const auto& member : members) {
    // Ids are checked before anything is written, so one member without an id fails the whole
    // batch and nothing changes.
    if (member.id.empty()) return StoreResult::failure("member without id");
    entries.emplace_back(member.userKey(), member.toRecord());
  }
  if (StoreResult stored = _store->putAll(entries); !stored) {
    Log::e(kTag, "saveAll: " + stored.error);
    return stored;
  }
  for (const auto& member : members) {
    Participant kept = member;
    // The code text is needed only while a deposit is built.
    kept.codeText.reset();
    const size_t at = lowerBound(kept.userKey());
    // An existing member is replaced in place; a new one is inserted at its sorted position. Both
    // keep the list in store order whatever order the batch comes in.
    if (at < _members.size() && _members[at].id == kept.id) {
      _members[at] = std::move(kept);
    } else {
      _members.insert(_members.begin() + static_cast<std::ptrdiff_t>(at), std::move(kept));
    }
  }
  changed();
  return {};
}

StoreResult ParticipantController::deleteParticipant(std::string_view id) {
  if (!_store) return StoreResult::failure(kNoStore);
  const std::string key = Participant::userKeyOf(std::string(id));
  // The store is changed first; the in-memory list follows only when that succeeds.
  if (StoreResult removed = _store->remove(key); !removed) {
    Log::e(kTag, "deleteParticipant: " + removed.error);
    return removed;
  }
  const size_t at = lowerBound(key);
  // A member that is not in memory is skipped silently, but the listener is still told.
  if (at < _members.size() && _members[at].id == id)
    _members.erase(_members.begin() + static_cast<std::ptrdiff_t>(at));
  changed();
  return {};
}

std::vector<Participant> ParticipantController::trimList(std::vector<Participant> members) {
  // For example, 1200 members become the first 999; the rest are left out of this call.
  if (members.size() > kMaxBatch) members.resize(kMaxBatch);
  return members;
}

std::string ParticipantController::lookupBody(const std::vector<Participant>& members) {
  nlohmann::json list = nlohmann::json::array();
  // For example, two members with ids 17 and 42 give [{"id":"17"},{"id":"42"}].
  for (const auto& member : members) list.push_back({{"id", member.id}});
  return list.dump();
}

std::optional<std::vector<std::optional<std::string>>> ParticipantController::readLookupAnswer(
    std::string_view body, size_t expected) {
  // Parsing does not throw: bad JSON gives a discarded value, which is turned away like any answer
  // of the wrong length.
  nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (answer.is_discarded() || !answer.is_array() || answer.size() != expected) return std::nullopt;
  std::vector<std::optional<std::string>> ids;
  ids.reserve(expected);
  for (const auto& entry : answer) {
    if (entry.is_null()) {
      ids.emplace_back();
    } else if (entry.is_number_integer()) {
      // An integer entry becomes its decimal text, so 123 and "123" give the same id.
      ids.emplace_back(entry.dump());
    } else if (entry.is_string()) {
      const std::string text = SUtils::trimAscii(entry.get<std::string>());
      // The word "null" is how a careless peer writes "not found"; never an id.
      if (!plainValue(text) || text == "null") return std::nullopt;
      ids.emplace_back(text);
    } else {
      // Any other entry type (float, bool, object, array) turns the whole answer away, not only
      // that entry.
      return std::nullopt;
    }
  }
  return ids;
}

std::string ParticipantController::keyManagerBase() const {
  const std::string& setting = Settings::current().keyManagerUrl;
  // The setting always overrides the server's address.
  if (!setting.empty()) return withSlash(setting);
  if (!_server || !_server->keyManager || _server->keyManager->empty()) return "";
  std::string url = withSlash(*_server->keyManager);
  if (url.ends_with(kKeyManagerFolder)) url.resize(url.size() - kKeyManagerFolder.size());
  return url;
}

Task<ServerResponse> ParticipantController::requestParticipantIds(
    std::vector<Participant> members) {
  Log::d(kTag, "_requestParticipantIds");
  if (!_store) co_return failed(kNoStore);
  members = trimList(std::move(members));
  // An empty list gives an empty success response without any exchange.
  if (members.empty()) co_return ServerResponse{};
  const std::string base = keyManagerBase();
  if (base.empty()) co_return failed(kNoKeyManager);

  HttpRequest request;
  request.method = "POST";
  request.url = base + kLookupPath;
  request.contentType = "application/json; charset=utf-8";
  request.body = lookupBody(members);
  request.timeout = kKeyManagerTimeout;
  // Member ids are the organisation's data: only their number is logged.
  Log::d(kTag, "_requestParticipantIds; members: " + std::to_string(members.size()));
  HttpResult result = co_await httpExchange(std::move(request));

  ServerResponse response;
  response.statusCode = result.statusCode.value_or(800);
  response.statusText = result.reason;
  // Only a completed exchange with a 2xx status is read; a transport error or any other status
  // leaves the members unchanged.
  if (!result.ok() || !result.statusCode || *result.statusCode < 200 || *result.statusCode > 299) {
    Log::w(kTag, "_requestParticipantIds; error: " + result.reason.value_or(result.error));
    response.setErrorMessage("Der Key-Manager hat die Mitgliedsnummern nicht beantwortet (" +
                             result.reason.value_or(result.error) + ").");
    co_return response;
  }
  auto ids = readLookupAnswer(result.body.value_or(""), members.size());
  if (!ids) {
    Log::w(kTag, "_requestParticipantIds; error: the answer does not fit the " +
                     std::to_string(members.size()) + " members sent");
    response.setErrorMessage(kBadLookupAnswer);
    co_return response;
  }
  // The store may have changed while the answer was awaited: the answer is
  // applied to the members stored now, matched by id.
  std::vector<Participant> changes;
  size_t found = 0;
  // Entry i of the answer belongs to members[i] as sent, which is why readLookupAnswer insists on
  // the same count.
  for (size_t i = 0; i < members.size(); ++i) {
    // found also counts members that were deleted while the answer was awaited.
    if ((*ids)[i]) ++found;
    std::optional<Participant> current = participantById(members[i].id);
    if (!current) continue;
    Participant updated = *current;
    // A null entry passes "none" to setParticipantId.
    updated.setParticipantId((*ids)[i]);
    // Only records that really change are saved, all of them in one saveAll.
    if (!updated.sameRecord(*current)) changes.push_back(std::move(updated));
  }
  Log::d(kTag, "_requestParticipantIds; response: found " + std::to_string(found) + " of " +
                   std::to_string(members.size()));
  // A failed save adds an error but keeps the exchange's status fields.
  if (StoreResult stored = saveAll(changes); !stored) response.setErrorMessage(kStoreFailed);
  co_return response;
}

Task<ServerResponse> ParticipantController::requestParticipantsPublicKey(
    std::vector<Participant> members) {
  Log::d(kTag, "requestParticipantsPublicKeys");
  if (!_store) co_return failed(kNoStore);
  if (!_account || !_server) co_return failed(kNoAccount);
  std::vector<std::string> ids;
  for (const auto& member : trimList(std::move(members))) {
    // Members without p are not asked for; when none has one, no request is sent.
    if (member.p) ids.push_back(*member.p);
  }
  if (ids.empty()) co_return ServerResponse{};
  const size_t asked = ids.size();
  HttpController http;
  ServerResponse response =
      co_await http.serverRequestSigned(*_account, keyListRequest(ids), *_server);
  // An answer that carries no error but is not OK is turned into an error here, so callers only
  // need to check hasError.
  if (!response.hasError() && !response.isOk())
    response.setErrorMessage("Der Server hat die Schlüsselanfrage abgelehnt.");
  if (response.hasError()) {
    Log::w(kTag, "requestParticipantsPublicKeys; error: " +
                     response.statusText.value_or("status " +
                                                  std::to_string(response.statusCode.value_or(0))));
    co_return response;
  }
  const List* keys = response.map().get("Keys").list();
  if (!keys) {
    Log::w(kTag, "requestParticipantsPublicKeys; the answer holds no key list");
    response.setErrorMessage(kNoKeyList);
    co_return response;
  }
  // The first member in store order with that participant id takes the key.
  std::unordered_map<std::string, size_t> firstWithId;
  for (size_t i = 0; i < _members.size(); ++i) {
    // This index is built from all stored members, not only the ones asked for, so a returned key
    // reaches whichever member first holds that p.
    if (_members[i].p) firstWithId.emplace(*_members[i].p, i);
  }
  std::unordered_map<std::string, Participant> changes;
  size_t unusable = 0;
  for (const Value& entry : *keys) {
    const Map* map = entry.map();
    const Value* id = map ? map->find("id") : nullptr;
    const Value* key = map ? map->find("public_key") : nullptr;
    if (!id || !key || !id->isString() || !key->isString()) continue;
    auto at = firstWithId.find(SUtils::trimAscii(id->asString()));
    if (at == firstWithId.end()) continue;
    const std::string keyText = SUtils::trimAscii(key->asString());
    Participant updated = _members[at->second];
    // Several entries for the same member build on the copy already pending, so the last usable
    // key wins.
    if (auto pending = changes.find(updated.id); pending != changes.end())
      updated = pending->second;
    updated.k = keyText;
    // The key is set on a copy; when it is refused, the copy is dropped and the stored member
    // keeps its old key.
    if (!plainValue(keyText) || !updated.createPublicKeysFromConcat()) {
      // Not a pair of keys: kept out, so no code is ever encrypted for it.
      ++unusable;
      continue;
    }
    if (updated.sameRecord(_members[at->second])) continue;
    changes.insert_or_assign(updated.id, std::move(updated));
  }
  if (unusable)
    Log::w(kTag, "requestParticipantsPublicKeys; unusable keys: " + std::to_string(unusable));
  Log::d(kTag, "requestParticipantsPublicKeys; asked " + std::to_string(asked) + ", keys " +
                   std::to_string(keys->size()) + ", changed " + std::to_string(changes.size()));
  std::vector<Participant> batch;
  batch.reserve(changes.size());
  // The order of the unordered map does not matter, because writeAll places each member by its
  // key.
  for (auto& [id, member] : changes) batch.push_back(std::move(member));
  if (StoreResult stored = saveAll(batch); !stored) response.setErrorMessage(kStoreFailed);
  co_return response;
}

Task<ServerResponse> ParticipantController::checkSavedParticipants() {
  // When there are no members at all, the default response is returned and no request is made.
  ServerResponse last;
  std::optional<ServerResponse> failure;
  if (auto withKey = participantsWithPubKey(); !withKey.empty()) {
    last = co_await requestParticipantIds(withKey);
    // The first error response is kept and returned in the end, even if later steps succeed.
    if (last.hasError()) failure = last;
    // The ids may have changed (and taken their keys along): asked anew.
    std::vector<Participant> current;
    for (const auto& member : withKey) {
      // Members deleted while the lookup was awaited drop out here.
      if (auto now = participantById(member.id)) current.push_back(std::move(*now));
    }
    last = co_await requestParticipantsPublicKey(std::move(current));
    if (last.hasError() && !failure) failure = last;
  }
  // This list is taken after the first phase, so members who lost their key there are asked again
  // here.
  if (auto withoutKey = participantsWithOutPubKey(); !withoutKey.empty()) {
    last = co_await requestParticipantsPublicKey(std::move(withoutKey));
    if (last.hasError() && !failure) failure = last;
  }
  co_return failure ? *failure : last;
}

}  // namespace vorlix

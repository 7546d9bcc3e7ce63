/*
 * Keeps one event's lot codes in two parallel vectors, _codes and _keys, with the same length and
 * order; the keys rise because new codes are appended under numbers above every stored key.
 * initController loads both vectors from the store. Adding (a server answer or an imported text)
 * writes to the store first and appends to memory only after that write succeeds. Status changes
 * (markUsed, invalidate) follow the same order, using putAll before updating memory. After each
 * change, changed() calls the listener. The network tasks set _busy while they await, so a second
 * call is refused with kBusy.
 */
#include "ui/admin/lot_controller.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "app/main_controller.h"
#include "exchange/http_controller.h"
#include "message_type/lot_invalidation.h"
#include "message_type/multi_registration.h"
#include "ui/admin/lot_code_list.h"
#include "utils/log.h"
#include "utils/s_utils.h"
#include "utils/yaml_converter.h"

namespace vorlix {
namespace {

constexpr const char* kTag = "LotController";

// Clears a decrypted text before it is freed.
struct Wiped {
  std::string text;
  // OPENSSL_cleanse runs in the destructor body, before the string member is destroyed and its
  // buffer freed.
  ~Wiped() { OPENSSL_cleanse(text.data(), text.size()); }
};

std::string_view withoutCarriageReturn(std::string_view line) {
  // Removes one trailing carriage return, so text with CRLF line endings reads like text with LF
  // endings.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// For example, "AB1" passes, while "AB1 " and " AB1" fail because trimming would shorten them; 257
// characters fail the length bound of 256.
bool validCodeText(std::string_view code) {
  return !code.empty() && code.size() <= LotController::kMaxCodeLength &&
         code.find_first_of("\r\n") == std::string_view::npos &&
         SUtils::trimAscii(code).size() == code.size();
}

// The number the store gives the next added record: one above its highest
// numbered key (numbered keys come first, in order).
int64_t nextNumber(const Store& store) {
  // Scans from the end and stops at the last numbered key. For keys 0, 1, 2 followed by a text
  // key, this returns 3; an empty store, or one with no numbered key, gives 0.
  for (size_t i = store.count(); i > 0; --i) {
    if (const auto* number = std::get_if<int64_t>(&store.keyAt(i - 1))) return *number + 1;
  }
  return 0;
}

// Room for more entries at once, grown as push_back grows, so that adding
// batch after batch stays linear and a large batch moves the list only once.
template <typename T>
void makeRoom(std::vector<T>& list, size_t more) {
  const size_t needed = list.size() + more;
  // For example, with size and capacity both 100: adding 10 reserves 200 (doubling), while adding
  // 500 reserves 600 (the exact need).
  if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

}  // namespace

std::string LotImportResult::message() const {
  // An error replaces the whole summary; the counts are not shown.
  if (error) return *error;
  std::string text =
      std::to_string(taken) + (taken == 1 ? " Code übernommen" : " Codes übernommen");
  std::vector<std::string> reasons;
  if (duplicates) reasons.push_back(std::to_string(duplicates) + " doppelt");
  if (otherEvent) reasons.push_back(std::to_string(otherEvent) + " einer anderen Veranstaltung");
  if (badStatus) reasons.push_back(std::to_string(badStatus) + " mit ungültigem Status");
  if (malformed) reasons.push_back(std::to_string(malformed) + " nicht lesbar");
  if (reasons.empty()) return text + ".";
  text += "; nicht übernommen: ";
  // For example, taken 3, duplicates 1 and malformed 2 give "3 Codes übernommen; nicht übernommen:
  // 1 doppelt, 2 nicht lesbar."
  for (size_t i = 0; i < reasons.size(); ++i) text += (i ? ", " : "") + reasons[i];
  return text + ".";
}

LotController::LotController(std::shared_ptr<VotingServer> server,
                             std::shared_ptr<VotingEvent> event, std::shared_ptr<Account> account)
    : _server(std::move(server)),
      _event(event ? std::move(event) : std::make_shared<VotingEvent>()),
      _account(std::move(account)) {}

// Closing here flushes the store even when no one called close.
LotController::~LotController() { close(); }

bool LotController::initController() {
  auto main = MainController::to();
  std::string error;
  // A missing main controller takes the same failure path as a store that fails to open.
  std::shared_ptr<Store> store = main ? main->getEventBoxLotCodes(*_event, &error) : nullptr;
  if (!store) {
    _lastError = kStoreOpenFailed;
    Log::e(kTag, "initController: " + error);
    // Listeners are told even on failure, so screens can show lastError.
    changed();
    return false;
  }
  return initController(std::move(store));
}

bool LotController::initController(std::shared_ptr<Store> store) {
  if (!store) return false;
  _store = std::move(store);
  // Codes the server issued are issued once: each commit of them is synced
  // to disk, so a power cut after it keeps them.
  if (StoreResult synced = _store->syncEveryCommit(); !synced) {
    // This is only logged; the store is still used without syncing each commit.
    Log::w(kTag, "initController: commits are not synced: " + synced.error);
  }
  _codes.clear();
  _keys.clear();
  _codes.reserve(_store->count());
  _keys.reserve(_store->count());
  size_t unreadable = 0;
  for (size_t i = 0; i < _store->count(); ++i) {
    // Only numbered records are codes; anything else is left where it is.
    if (!std::holds_alternative<int64_t>(_store->keyAt(i))) continue;
    // A numbered record that cannot be read is skipped. Its key stays in the store, so nextNumber
    // still counts it and later keys do not collide with it.
    std::optional<LotCode> code = LotCode::fromRecord(_store->valueAt(i));
    if (!code) {
      ++unreadable;
      continue;
    }
    _codes.push_back(std::move(*code));
    _keys.push_back(_store->keyAt(i));
  }
  if (unreadable) Log::w(kTag, "initController: unreadable records: " + std::to_string(unreadable));
  Log::d(kTag, "initController: codes: " + std::to_string(_codes.size()));
  _lastError.clear();
  changed();
  return true;
}

void LotController::close() {
  // A second close, or a close before init, does nothing.
  if (!_store) return;
  // If the flush fails, the error is logged and the store is closed anyway.
  if (StoreResult flushed = _store->flush(); !flushed) Log::e(kTag, "close: " + flushed.error);
  _store->close();
  _store.reset();
  _codes.clear();
  _keys.clear();
}

void LotController::changed() const {
  if (_listener) _listener();
}

ServerResponse LotController::failed(std::string message) const {
  ServerResponse response;
  response.setErrorMessage(std::move(message));
  return response;
}

int64_t LotController::countWithStatus(int status) const {
  return std::count_if(_codes.begin(), _codes.end(),
                       [status](const LotCode& code) { return code.s == status; });
}

std::optional<LotCode> LotController::getLotCodeByIndex(size_t index) const {
  if (index >= _codes.size()) return std::nullopt;
  return _codes[index];
}

std::vector<LotCode> LotController::getLotCodesAvailable() const {
  std::vector<LotCode> available;
  for (const auto& code : _codes) {
    if (code.s == LotCode::kActive) available.push_back(code);
  }
  return available;
}

std::vector<size_t> LotController::indexesContaining(std::string_view text) const {
  std::vector<size_t> found;
  for (size_t i = 0; i < _codes.size(); ++i) {
    // Codes without text never match; an empty search text matches every code that has text.
    if (_codes[i].c && _codes[i].c->find(text) != std::string::npos) found.push_back(i);
  }
  return found;
}

std::optional<int64_t> LotController::keyOfIndex(size_t index) const {
  if (index >= _keys.size()) return std::nullopt;
  if (const auto* number = std::get_if<int64_t>(&_keys[index])) return *number;
  return std::nullopt;
}

std::optional<size_t> LotController::indexOfKey(int64_t key) const {
  // Codes are only ever appended under rising numbers: the keys are sorted.
  auto it = std::lower_bound(_keys.begin(), _keys.end(), StoreKey(key));
  // For example, with keys [0, 1, 5] and key 3, lower_bound lands on 5, which does not match, so
  // the result is nullopt.
  if (it == _keys.end() || *it != StoreKey(key)) return std::nullopt;
  return static_cast<size_t>(it - _keys.begin());
}

bool LotController::markUsed(const std::vector<size_t>& indexes) {
  if (!_store) return false;
  std::vector<std::pair<StoreKey, Value>> writes;
  writes.reserve(indexes.size());
  for (size_t index : indexes) {
    // An out-of-range index fails the whole call before anything is written.
    if (index >= _codes.size()) return false;
    LotCode code = _codes[index];
    code.s = LotCode::kUsed;
    writes.emplace_back(_keys[index], code.toRecord());
  }
  // An empty list of indexes succeeds without a write or a listener call.
  if (writes.empty()) return true;
  if (StoreResult stored = _store->putAll(writes); !stored) {
    Log::e(kTag, "markUsed: " + stored.error);
    return false;
  }
  // Memory changes only after the batch is stored, so a failed write leaves memory and store in
  // agreement.
  for (size_t index : indexes) _codes[index].s = LotCode::kUsed;
  Log::d(kTag, "markUsed: " + std::to_string(indexes.size()));
  changed();
  return true;
}

std::vector<LotCode> LotController::getLotCodesByString(std::string_view text) const {
  std::vector<LotCode> found;
  for (size_t i : indexesContaining(text)) found.push_back(_codes[i]);
  return found;
}

std::optional<std::string> LotController::addLotCodesFromServerResponse(std::string_view text) {
  if (!_store) return std::string(kNoStore);
  // The server's own shape is read by hand; anything else goes through the
  // YAML parser, which reads that shape alike.
  std::vector<std::string> texts;
  if (auto plain = readPlainCodeList(text)) {
    texts = std::move(*plain);
  } else {
    // Read without toMap, so that a failure is said once, as the code
    // list's.
    Value content;
    try {
      // This throws when the text cannot be read as YAML; the catch below turns that into
      // kBadCodeList.
      content = YamlConverter().toDynamicUnCatch(text);
    } catch (const std::exception&) {
      Log::e(kTag, "addLotCodesFromServerResponse: the code list is not readable");
      return std::string(kBadCodeList);
    }
    const Map* map = content.map();
    // A non-map, a missing "codes" entry or a non-list value leaves texts empty, which is reported
    // below.
    const List* list = map ? map->get("codes").list() : nullptr;
    if (list) {
      texts.reserve(list->size());
      for (const Value& entry : *list) {
        // One non-text entry rejects the whole list.
        if (!entry.isString()) return std::string(kBadCodeList);
        texts.push_back(entry.asString());
      }
    }
  }
  if (texts.empty()) {
    Log::e(kTag, "addLotCodesFromServerResponse: no list of codes");
    return std::string(kBadCodeList);
  }
  std::vector<Value> records;
  std::vector<LotCode> codes;
  records.reserve(texts.size());
  codes.reserve(texts.size());
  for (std::string& entry : texts) {
    // One invalid code rejects the whole batch before anything is written.
    if (!validCodeText(entry)) return std::string(kBadCodeList);
    LotCode code{std::move(entry), LotCode::kActive};
    records.push_back(code.toRecord());
    codes.push_back(std::move(code));
  }
  // This is taken before addAll, so the new records get first, first+1, and so on, matching the
  // keys appended below.
  const int64_t first = nextNumber(*_store);
  if (StoreResult stored = _store->addAll(std::move(records)); !stored) {
    Log::e(kTag, "addLotCodesFromServerResponse: " + stored.error);
    return std::string(kStoreFailed);
  }
  makeRoom(_keys, codes.size());
  makeRoom(_codes, codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    _keys.emplace_back(first + static_cast<int64_t>(i));
    _codes.push_back(std::move(codes[i]));
  }
  Log::d(kTag, "addLotCodesFromServerResponse: stored: " + std::to_string(codes.size()));
  changed();
  return std::nullopt;
}

Task<ServerResponse> LotController::requestCodes(int64_t count, Progress progress) {
  // These checks come before _busy is set, so an early failure leaves the busy state unchanged.
  if (_busy) co_return failed(kBusy);
  if (!_store) co_return failed(kNoStore);
  if (!_account || !_server) co_return failed(kNoAccount);
  if (count < 1) co_return failed("Die Anzahl muss größer als 0 sein.");
  _busy = true;
  changed();
  ServerResponse last;
  int64_t done = 0;
  while (done < count) {
    // For example, a count of 25000 is asked for in parts of 10000, 10000 and 5000, with progress
    // reported as 10000, 20000 and then 25000 of 25000.
    const int64_t part = std::min(kMaxCodesPerRequest, count - done);
    Log::d(kTag, "requestCodes: asking for " + std::to_string(part) + " codes");
    HttpController http;
    last = co_await http.serverRequestSigned(*_account, multiRegistration(*_event, part), *_server);
    if (last.hasError() || !last.isOk()) {
      // A server that refuses without an error text gets a generic message, so the caller always
      // sees a reason.
      if (!last.hasError()) last.setErrorMessage("Der Server hat die Anfrage abgelehnt.");
      break;
    }
    const Value& field = last.map().get("Lot-Codes~");
    if (!field.isString() || SUtils::trimAscii(field.asString()).empty()) {
      Log::e(kTag, "requestCodes: the answer holds no Lot-Codes~");
      last.setErrorMessage(kNoCodesInAnswer);
      break;
    }
    std::optional<std::string> decrypted =
        _account->decryptServerMessage(SUtils::trimAscii(field.asString()), *_server);
    if (!decrypted) {
      last.setErrorMessage(kUndecryptable);
      break;
    }
    // Wiped clears the decrypted text when each loop pass ends, including the passes that break.
    Wiped plain{std::move(*decrypted)};
    if (auto error = addLotCodesFromServerResponse(plain.text)) {
      last.setErrorMessage(*error);
      break;
    }
    done += part;
    if (progress) progress(done, count);
  }
  // Every failure leaves the loop with break rather than co_return, so _busy is always reset here.
  _busy = false;
  changed();
  // On success this is the answer to the last part; on failure it is the failing answer with its
  // message.
  co_return last;
}

Task<ServerResponse> LotController::invalidate(std::vector<size_t> indexes) {
  if (_busy) co_return failed(kBusy);
  if (!_store) co_return failed(kNoStore);
  if (!_account || !_server) co_return failed(kNoAccount);
  std::sort(indexes.begin(), indexes.end());
  // Sorting and removing duplicates sends each code once and keeps the positions rising.
  indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
  std::vector<LotCode> sent;
  std::vector<size_t> taken;
  for (size_t index : indexes) {
    if (index >= _codes.size()) continue;
    const LotCode& code = _codes[index];
    // Used, already invalidated and textless codes are skipped silently, like positions out of
    // range.
    if (code.s == LotCode::kInvalidated || code.s == LotCode::kUsed || !code.c) continue;
    sent.push_back(code);
    taken.push_back(index);
  }
  // If nothing is left to send, no request is made.
  if (sent.empty()) co_return failed(kNothingToInvalidate);
  Log::d(kTag, "invalidate: messageMap: lot-invalidation; codes: " + std::to_string(sent.size()));
  _busy = true;
  changed();
  HttpController http;
  ServerResponse answer =
      co_await http.serverRequestSigned(*_account, lotInvalidation(sent, *_event), *_server);
  _busy = false;
  // A refusal without an error text gets a message, so the check below treats it as a failure.
  if (!answer.hasError() && !answer.isOk())
    answer.setErrorMessage("Der Server hat die Deaktivierung abgelehnt.");
  // A failed answer leaves both memory and store untouched.
  if (answer.hasError()) {
    changed();
    co_return answer;
  }
  // The store was kept open by the caller; the positions are still ours as
  // codes are only ever appended.
  if (!_store) {
    // The server has accepted the change, but it cannot be stored because the store was closed
    // during the await.
    answer.setErrorMessage(kNoStore);
    co_return answer;
  }
  std::vector<std::pair<StoreKey, Value>> writes;
  writes.reserve(taken.size());
  for (size_t index : taken) {
    LotCode code = _codes[index];
    code.s = LotCode::kInvalidated;
    writes.emplace_back(_keys[index], code.toRecord());
  }
  if (StoreResult stored = _store->putAll(writes); !stored) {
    Log::e(kTag, "invalidate: " + stored.error);
    // On a failed write, memory keeps the old status and the answer carries kStoreFailed.
    answer.setErrorMessage(kStoreFailed);
  } else {
    for (size_t index : taken) _codes[index].s = LotCode::kInvalidated;
  }
  changed();
  co_return answer;
}

Task<ServerResponse> LotController::invalidateActive() {
  std::vector<size_t> active;
  for (size_t i = 0; i < _codes.size(); ++i) {
    if (_codes[i].s == LotCode::kActive) active.push_back(i);
  }
  // invalidate filters the positions again, so codes that change status before it runs are still
  // left out.
  co_return co_await invalidate(std::move(active));
}

std::string LotController::copyText() const {
  std::string text = std::string(kCopyHeader) + _event->eventId + "\n";
  // Reserves an estimate of 32 characters per code line.
  text.reserve(text.size() + _codes.size() * 32);
  for (const auto& code : _codes) {
    text += code.toString();
    text += ';';
    text += std::to_string(code.s);
    // Each line ends with the empty field that importText requires.
    text += ";''\n";
  }
  return text;
}

LotImportResult LotController::importText(std::string_view text) {
  LotImportResult result;
  if (!_store) {
    result.error = kNoStore;
    return result;
  }
  // These views point into _codes and text; _codes is only appended to after the loop, so they
  // stay valid while the set is used.
  std::unordered_set<std::string_view> known;
  known.reserve(_codes.size() + text.size() / 16);
  for (const auto& code : _codes) {
    if (code.c) known.insert(*code.c);
  }
  std::vector<LotCode> codes;
  // Whether the lines read now belong to this event: set by each header.
  std::optional<bool> ours;
  size_t lines = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = withoutCarriageReturn(text.substr(pos, end - pos));
    // After the last line, pos goes past the end of text, which ends the loop.
    pos = end + 1;
    // Blank lines are skipped and do not count toward kMaxImportLines.
    if (SUtils::trimAscii(line).empty()) continue;
    if (++lines > kMaxImportLines) {
      result.error = "Der Text hat mehr als " + std::to_string(kMaxImportLines) + " Zeilen.";
      return result;
    }
    if (line.starts_with(kCopyHeader)) {
      // A header sets whether the following lines belong to this event, until the next header; a
      // header for another event sets false.
      ours = line.substr(std::string_view(kCopyHeader).size()) == _event->eventId;
      continue;
    }
    // "code;status;''": the code is all before the last two fields.
    const size_t last = line.rfind(';');
    // The check for last == 0 keeps rfind from being called with last - 1 wrapping around. For
    // example, "AB;1;''" gives last 4 and middle 2, so the code is "AB" and the status text is
    // "1".
    const size_t middle = last == 0 || last == std::string_view::npos ? std::string_view::npos
                                                                      : line.rfind(';', last - 1);
    if (middle == std::string_view::npos || line.substr(last + 1) != "''") {
      ++result.malformed;
      continue;
    }
    const std::string_view code = line.substr(0, middle);
    const std::string_view statusText = line.substr(middle + 1, last - middle - 1);
    // A code equal to "null" counts as unreadable.
    if (!validCodeText(code) || code == "null") {
      ++result.malformed;
      continue;
    }
    // Lines before any header count as belonging to another event. The format check comes first,
    // so a malformed line under a foreign header counts as malformed.
    if (!ours.value_or(false)) {
      ++result.otherEvent;
      continue;
    }
    int status = -1;
    const auto [end_, ec] =
        std::from_chars(statusText.data(), statusText.data() + statusText.size(), status);
    // from_chars rejects "+1", " 1" and "1x"; a status that LotCode::statusText does not name
    // counts as a bad status.
    if (ec != std::errc() || end_ != statusText.data() + statusText.size() || statusText.empty() ||
        LotCode::statusText(status).empty()) {
      ++result.badStatus;
      continue;
    }
    // A failed insert means the code is already stored or appeared earlier in the text.
    if (!known.insert(code).second) {
      ++result.duplicates;
      continue;
    }
    codes.push_back(LotCode{std::string(code), status});
  }
  if (!ours) {
    // With no header at all, the counts are cleared and nothing is stored.
    result = LotImportResult{};
    result.error = kNotACopyText;
    return result;
  }
  if (!codes.empty()) {
    std::vector<Value> records;
    records.reserve(codes.size());
    for (const auto& code : codes) records.push_back(code.toRecord());
    const int64_t first = nextNumber(*_store);
    if (StoreResult stored = _store->addAll(std::move(records)); !stored) {
      Log::e(kTag, "importText: " + stored.error);
      // A failed store write clears every count, so only the error is reported.
      result = LotImportResult{};
      result.error = kStoreFailed;
      return result;
    }
    for (size_t i = 0; i < codes.size(); ++i) {
      _keys.emplace_back(first + static_cast<int64_t>(i));
      _codes.push_back(std::move(codes[i]));
    }
  }
  result.taken = static_cast<int64_t>(codes.size());
  Log::i(kTag, "importText: taken " + std::to_string(result.taken) + ", duplicates " +
                   std::to_string(result.duplicates) + ", other event " +
                   std::to_string(result.otherEvent) + ", bad status " +
                   std::to_string(result.badStatus) + ", unreadable " +
                   std::to_string(result.malformed));
  // The listener is told even when nothing was taken.
  changed();
  return result;
}

}  // namespace vorlix

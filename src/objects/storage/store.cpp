#include "objects/storage/store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <system_error>
#include <utility>

#include "objects/storage/record_sealer.h"
#include "objects/storage/store_codec.h"
#include "utils/log.h"

// File layout. Two tables:
//   meta(name TEXT PRIMARY KEY, value BLOB): "version" = 1, "encrypted" = 0/1,
//     and for encrypted stores "salt" (16 random bytes) and "check" (a known
//     text sealed under the store key, so a wrong key is told apart from
//     damaged records).
//   entries(id PRIMARY KEY, data BLOB): in a plain store id is the key itself
//     (an INTEGER or a TEXT) and data the encoded value; in an encrypted store
//     id is the record's HMAC id and data the sealed record, whose plaintext
//     is the encoded key (an integer or a text value) followed by the encoded
//     value.

namespace vorlix {

namespace {

constexpr const char* logTag = "Store";
constexpr int64_t formatVersion = 1;
constexpr std::string_view checkText = "vorlix store key check";
constexpr std::string_view checkAad = "check";

class Statement {
 public:
  Statement() = default;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(_stmt); }

  bool prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(_stmt);
    _stmt = nullptr;
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &_stmt, nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return _stmt; }
  void finalize() {
    sqlite3_finalize(_stmt);
    _stmt = nullptr;
  }
  // Runs a statement that returns no rows; resets it for the next use.
  int run() {
    const int rc = sqlite3_step(_stmt);
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    return rc;
  }

 private:
  sqlite3_stmt* _stmt = nullptr;
};

// A name becomes one file name in the folder: no separator, no NUL, and not
// a name of the folder itself. Dots inside a name are fine (event ids may
// hold them, and the ".sqlite" ending keeps the file inside the folder).
bool validName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

Value keyValue(const StoreKey& key) {
  if (const auto* number = std::get_if<int64_t>(&key)) return Value(*number);
  return Value(std::get<std::string>(key));
}

std::span<const uint8_t> blobOf(sqlite3_stmt* stmt, int column) {
  const void* data = sqlite3_column_blob(stmt, column);
  const int size = sqlite3_column_bytes(stmt, column);
  if (!data || size <= 0) return {};
  return {static_cast<const uint8_t*>(data), static_cast<size_t>(size)};
}

struct Entry {
  StoreKey key;
  Value value;
};

}  // namespace

struct Store::Impl {
  std::string name;
  std::filesystem::path path;
  sqlite3* db = nullptr;
  std::unique_ptr<RecordSealer> sealer;
  std::vector<Entry> entries;
  Statement putStmt;
  Statement removeStmt;
  Statement clearStmt;
  Statement beginStmt;
  Statement commitStmt;
  Statement rollbackStmt;
  // Reused buffers for encoding and sealing.
  std::string plain;
  std::string sealed;

  ~Impl() { closeDb(); }

  void closeDb() {
    putStmt.finalize();
    removeStmt.finalize();
    clearStmt.finalize();
    beginStmt.finalize();
    commitStmt.finalize();
    rollbackStmt.finalize();
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  // An error text naming the store; withDb adds SQLite's own message for a
  // call that failed.
  std::string failure(std::string_view what, bool withDb = false) const {
    std::string message = "Store \"" + name + "\": " + std::string(what);
    if (withDb && db) {
      message += " (";
      message += sqlite3_errmsg(db);
      message += ")";
    }
    return message;
  }

  bool exec(const char* sql) const {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  bool enableWal() const {
    Statement stmt;
    if (!stmt.prepare(db, "PRAGMA journal_mode = WAL") || sqlite3_step(stmt.get()) != SQLITE_ROW) {
      return false;
    }
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
    return mode && std::string_view(mode) == "wal";
  }

  // Binds and runs the put statement for one entry; nonce is only used for
  // encrypted stores.
  bool writeEntry(const StoreKey& key, const Value& value, const uint8_t* nonce) {
    sqlite3_stmt* stmt = putStmt.get();
    if (sealer) {
      plain.clear();
      store_codec::appendValue(keyValue(key), plain);
      uint8_t id[RecordSealer::idSize];
      if (!sealer->recordId(plain, id)) return false;
      store_codec::appendValue(value, plain);
      sealed.clear();
      if (!sealer->seal(plain, id, nonce, sealed)) return false;
      sqlite3_bind_blob(stmt, 1, id, sizeof id, SQLITE_TRANSIENT);
      sqlite3_bind_blob(stmt, 2, sealed.data(), static_cast<int>(sealed.size()), SQLITE_STATIC);
    } else {
      if (const auto* number = std::get_if<int64_t>(&key)) {
        sqlite3_bind_int64(stmt, 1, *number);
      } else {
        const auto& text = std::get<std::string>(key);
        sqlite3_bind_text(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      }
      plain.clear();
      store_codec::appendValue(value, plain);
      sqlite3_bind_blob(stmt, 2, plain.data(), static_cast<int>(plain.size()), SQLITE_STATIC);
    }
    return putStmt.run() == SQLITE_DONE;
  }

  bool bindId(sqlite3_stmt* stmt, const StoreKey& key, uint8_t (&id)[RecordSealer::idSize]) {
    if (sealer) {
      plain.clear();
      store_codec::appendValue(keyValue(key), plain);
      if (!sealer->recordId(plain, id)) return false;
      return sqlite3_bind_blob(stmt, 1, id, sizeof id, SQLITE_STATIC) == SQLITE_OK;
    }
    if (const auto* number = std::get_if<int64_t>(&key)) {
      return sqlite3_bind_int64(stmt, 1, *number) == SQLITE_OK;
    }
    const auto& text = std::get<std::string>(key);
    return sqlite3_bind_text(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC) ==
           SQLITE_OK;
  }

  std::vector<Entry>::iterator find(const StoreKey& key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const Entry& entry, const StoreKey& k) { return entry.key < k; });
  }

  // The first text key: numbered keys all come before it.
  std::vector<Entry>::iterator firstTextKey() {
    return std::partition_point(entries.begin(), entries.end(), [](const Entry& entry) {
      return std::holds_alternative<int64_t>(entry.key);
    });
  }

  bool nextNumber(int64_t& number) {
    auto textStart = firstTextKey();
    if (textStart == entries.begin()) {
      number = 0;
      return true;
    }
    const int64_t highest = std::get<int64_t>(std::prev(textStart)->key);
    if (highest == INT64_MAX) return false;
    number = highest < 0 ? 0 : highest + 1;
    return true;
  }

  void remember(const StoreKey& key, Value value) {
    auto it = find(key);
    if (it != entries.end() && it->key == key) {
      it->value = std::move(value);
    } else {
      entries.insert(it, Entry{key, std::move(value)});
    }
  }

  // Creates the tables of a new store.
  bool create(bool encrypted, std::string& error) {
    if (!exec("BEGIN IMMEDIATE")) {
      error = failure("cannot create the store", true);
      return false;
    }
    bool ok = exec(
                  "CREATE TABLE meta (name TEXT PRIMARY KEY, value BLOB NOT NULL) WITHOUT ROWID;"
                  "CREATE TABLE entries (id PRIMARY KEY, data BLOB NOT NULL) WITHOUT ROWID;") &&
              putMeta("version", Value(formatVersion)) &&
              putMeta("encrypted", Value(int64_t{encrypted ? 1 : 0}));
    if (ok && encrypted) {
      uint8_t salt[RecordSealer::saltSize];
      uint8_t nonce[RecordSealer::nonceSize];
      ok = fillRandom(salt, sizeof salt) && fillRandom(nonce, sizeof nonce) &&
           putMetaBlob("salt", salt, sizeof salt);
      if (ok) {
        ok = sealer->init(keyBytes.span(), std::span<const uint8_t>(salt, sizeof salt));
        sealed.clear();
        ok = ok && sealer->seal(checkText, asBytes(checkAad), nonce, sealed) &&
             putMetaBlob("check", sealed.data(), sealed.size());
      }
    }
    if (!ok || !exec("COMMIT")) {
      error = failure("cannot create the store", true);
      exec("ROLLBACK");
      return false;
    }
    return true;
  }

  bool putMeta(const char* key, const Value& value) {
    Statement stmt;
    if (!stmt.prepare(db, "INSERT INTO meta (name, value) VALUES (?1, ?2)")) return false;
    sqlite3_bind_text(stmt.get(), 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int64(stmt.get(), 2, value.asInt());
    return stmt.run() == SQLITE_DONE;
  }

  bool putMetaBlob(const char* key, const void* data, size_t size) {
    Statement stmt;
    if (!stmt.prepare(db, "INSERT INTO meta (name, value) VALUES (?1, ?2)")) return false;
    sqlite3_bind_text(stmt.get(), 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_blob(stmt.get(), 2, data, static_cast<int>(size), SQLITE_STATIC);
    return stmt.run() == SQLITE_DONE;
  }

  // Reads and checks the meta table of an existing store.
  bool checkMeta(bool encrypted, std::string& error) {
    Statement stmt;
    if (!stmt.prepare(db, "SELECT name, value FROM meta")) {
      error = failure("the file is damaged");
      return false;
    }
    int64_t version = -1;
    int64_t encryptedFlag = -1;
    Bytes salt;
    Bytes check;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
      const std::string_view field = key ? key : "";
      if (field == "version" && sqlite3_column_type(stmt.get(), 1) == SQLITE_INTEGER) {
        version = sqlite3_column_int64(stmt.get(), 1);
      } else if (field == "encrypted" && sqlite3_column_type(stmt.get(), 1) == SQLITE_INTEGER) {
        encryptedFlag = sqlite3_column_int64(stmt.get(), 1);
      } else if (field == "salt") {
        auto blob = blobOf(stmt.get(), 1);
        salt.assign(blob.begin(), blob.end());
      } else if (field == "check") {
        auto blob = blobOf(stmt.get(), 1);
        check.assign(blob.begin(), blob.end());
      }
    }
    if (rc != SQLITE_DONE) {
      error = failure("the file is damaged");
      return false;
    }
    if (version != formatVersion || (encryptedFlag != 0 && encryptedFlag != 1)) {
      error = failure("the file is damaged or of an unknown version");
      return false;
    }
    if (encryptedFlag == 1 && !encrypted) {
      error = failure("the store is encrypted; it needs its key");
      return false;
    }
    if (encryptedFlag == 0 && encrypted) {
      error = failure("the store is not encrypted, but a key was given");
      return false;
    }
    if (!encrypted) return true;
    if (salt.size() != RecordSealer::saltSize || !sealer->init(keyBytes.span(), salt)) {
      error = failure("the file is damaged");
      return false;
    }
    std::string opened;
    if (!sealer->open(check, asBytes(checkAad), opened) || opened != checkText) {
      error = failure("wrong key");
      return false;
    }
    return true;
  }

  bool loadEntries(std::string& error) {
    Statement stmt;
    if (!stmt.prepare(db, "SELECT count(*) FROM entries") ||
        sqlite3_step(stmt.get()) != SQLITE_ROW) {
      error = failure("the file is damaged", true);
      return false;
    }
    entries.reserve(
        static_cast<size_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(stmt.get(), 0))));
    if (!stmt.prepare(db, "SELECT id, data FROM entries")) {
      error = failure("the file is damaged", true);
      return false;
    }
    int rc;
    std::string opened;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      Entry& entry = entries.emplace_back();
      auto data = blobOf(stmt.get(), 1);
      if (sealer) {
        auto id = blobOf(stmt.get(), 0);
        if (id.size() != RecordSealer::idSize || !sealer->open(data, id, opened)) {
          error = failure("a record is damaged or was altered");
          return false;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(opened.data());
        size_t pos = 0;
        Value key;
        if (!store_codec::readValue(bytes, opened.size(), pos, key) ||
            !store_codec::readValue(bytes, opened.size(), pos, entry.value) ||
            pos != opened.size()) {
          error = failure("a record is damaged");
          return false;
        }
        if (key.isInt()) {
          entry.key = key.asInt();
        } else if (key.isString()) {
          entry.key = key.asString();
        } else {
          error = failure("a record is damaged");
          return false;
        }
      } else {
        const int type = sqlite3_column_type(stmt.get(), 0);
        if (type == SQLITE_INTEGER) {
          entry.key = static_cast<int64_t>(sqlite3_column_int64(stmt.get(), 0));
        } else if (type == SQLITE_TEXT) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
          entry.key = std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 0)));
        } else {
          error = failure("a record is damaged");
          return false;
        }
        if (!store_codec::decodeValue(data.data(), data.size(), entry.value)) {
          error = failure("a record is damaged");
          return false;
        }
      }
    }
    if (rc != SQLITE_DONE) {
      error = failure("the file is damaged", true);
      return false;
    }
    sortEntries();
    return true;
  }

  // Puts freshly read entries in key order. Encrypted stores return them in
  // the random order of their ids, so the order is found on the keys alone
  // and the entries are moved once.
  void sortEntries() {
    auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    if (std::is_sorted(entries.begin(), entries.end(), byKey)) return;
    std::vector<uint32_t> order(entries.size());
    const bool allNumbered = std::all_of(entries.begin(), entries.end(), [](const Entry& entry) {
      return std::holds_alternative<int64_t>(entry.key);
    });
    if (allNumbered) {
      // The usual case of a code or member store: sort plain numbers.
      std::vector<std::pair<int64_t, uint32_t>> numbers(entries.size());
      for (uint32_t i = 0; i < numbers.size(); ++i) {
        numbers[i] = {std::get<int64_t>(entries[i].key), i};
      }
      std::sort(numbers.begin(), numbers.end());
      for (uint32_t i = 0; i < numbers.size(); ++i) order[i] = numbers[i].second;
    } else {
      for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(),
                [this](uint32_t a, uint32_t b) { return entries[a].key < entries[b].key; });
    }
    std::vector<Entry> sorted;
    sorted.reserve(entries.size());
    for (uint32_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
  }

  // Writes values under the next numbers in one transaction and, once it is
  // committed, keeps take(i) for each of them in memory.
  template <typename Take>
  StoreResult addBatch(const std::vector<Value>& values, Take take) {
    if (!db) return StoreResult::failure(failure("the store is closed"));
    if (values.empty()) return {};
    int64_t first = 0;
    if (!nextNumber(first) || INT64_MAX - first < static_cast<int64_t>(values.size())) {
      return StoreResult::failure(failure("no free number"));
    }
    Bytes nonces;
    if (sealer) {
      nonces.resize(values.size() * RecordSealer::nonceSize);
      if (!fillRandom(nonces.data(), nonces.size())) {
        return StoreResult::failure(failure("no random bytes for a nonce"));
      }
    }
    auto fail = [&](std::string_view what) {
      std::string message = failure(what, true);
      rollbackStmt.run();
      Log::e(logTag, message);
      return StoreResult::failure(std::move(message));
    };
    if (beginStmt.run() != SQLITE_DONE) return fail("cannot start a transaction");
    for (size_t i = 0; i < values.size(); ++i) {
      const uint8_t* nonce = sealer ? nonces.data() + i * RecordSealer::nonceSize : nullptr;
      if (!writeEntry(StoreKey(first + static_cast<int64_t>(i)), values[i], nonce)) {
        return fail("cannot write");
      }
    }
    if (commitStmt.run() != SQLITE_DONE) return fail("cannot commit");

    // The new numbers are above every numbered key, so they go just before
    // the first text key.
    const auto at = firstTextKey() - entries.begin();
    if (static_cast<size_t>(at) == entries.size()) {
      entries.reserve(entries.size() + values.size());
      for (size_t i = 0; i < values.size(); ++i) {
        entries.push_back(Entry{StoreKey(first + static_cast<int64_t>(i)), take(i)});
      }
      return {};
    }
    std::vector<Entry> added;
    added.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      added.push_back(Entry{StoreKey(first + static_cast<int64_t>(i)), take(i)});
    }
    entries.insert(entries.begin() + at, std::make_move_iterator(added.begin()),
                   std::make_move_iterator(added.end()));
    return {};
  }

  bool prepareStatements() {
    return putStmt.prepare(db, "INSERT OR REPLACE INTO entries (id, data) VALUES (?1, ?2)") &&
           removeStmt.prepare(db, "DELETE FROM entries WHERE id = ?1") &&
           clearStmt.prepare(db, "DELETE FROM entries") &&
           beginStmt.prepare(db, "BEGIN IMMEDIATE") && commitStmt.prepare(db, "COMMIT") &&
           rollbackStmt.prepare(db, "ROLLBACK");
  }

  SecureBytes keyBytes;
};

std::unique_ptr<Store> Store::open(const std::filesystem::path& folder, const std::string& name,
                                   std::optional<SecureBytes> key, std::string* error) {
  std::string message;
  std::unique_ptr<Impl> impl;
  bool createdHere = false;
  auto fail = [&](std::string text) -> std::unique_ptr<Store> {
    Log::e(logTag, "open: " + text);
    if (error) *error = std::move(text);
    // A file that this call created and could not set up goes again; a file
    // that was there before is never touched.
    if (impl && createdHere) {
      const auto path = impl->path;
      impl.reset();
      std::error_code ignored;
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::filesystem::remove(path.string() + suffix, ignored);
      }
    }
    return nullptr;
  };

  // The name becomes a file name in folder and must never lead out of it.
  if (!validName(name)) return fail("Store \"" + name + "\": invalid store name");
  if (key && key->size() != RecordSealer::keySize) {
    return fail("Store \"" + name + "\": the store key must have 32 bytes");
  }

  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      return fail("Store \"" + name + "\": cannot use the folder " + folder.string());
    }
  }

  impl = std::make_unique<Impl>();
  impl->name = name;
  impl->path = folder / (name + ".sqlite");
  createdHere = !std::filesystem::exists(impl->path, ec) && !ec;
  if (key) {
    impl->keyBytes = std::move(*key);
    key->wipe();
    impl->sealer = std::make_unique<RecordSealer>();
  }

  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(impl->path.c_str(), &impl->db, flags, nullptr) != SQLITE_OK) {
    return fail(impl->failure("cannot open the file", true));
  }
  sqlite3_extended_result_codes(impl->db, 1);
  sqlite3_busy_timeout(impl->db, 2000);

  // Reading the schema is the first access to the file: a file that is no
  // database fails here, before anything is written to it.
  std::vector<std::string> tables;
  {
    Statement stmt;
    if (!stmt.prepare(impl->db, "SELECT name FROM sqlite_schema WHERE type = 'table'")) {
      return fail(impl->failure("the file is damaged or not a store", true));
    }
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      const auto* table = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
      tables.emplace_back(table ? table : "");
    }
    if (rc != SQLITE_DONE) return fail(impl->failure("the file is damaged or not a store", true));
  }
  std::sort(tables.begin(), tables.end());

  const bool encrypted = impl->sealer != nullptr;
  if (tables.empty()) {
    if (!impl->enableWal()) {
      return fail(impl->failure("cannot switch to write-ahead logging", true));
    }
    if (!impl->create(encrypted, message)) return fail(message);
  } else if (tables == std::vector<std::string>{"entries", "meta"}) {
    if (!impl->checkMeta(encrypted, message)) return fail(message);
    if (!impl->enableWal()) {
      return fail(impl->failure("cannot switch to write-ahead logging", true));
    }
    if (!impl->loadEntries(message)) return fail(message);
  } else {
    return fail(impl->failure("the file is not a store"));
  }
  // NORMAL is safe in WAL mode: a crash loses at most the last commits, never
  // the file. A larger page cache keeps a batch of a hundred thousand codes in
  // memory until it commits instead of spilling pages to the log.
  impl->exec("PRAGMA synchronous = NORMAL; PRAGMA cache_size = -16384");
  if (!impl->prepareStatements()) return fail(impl->failure("cannot prepare statements", true));
  return std::unique_ptr<Store>(new Store(std::move(impl)));
}

Store::Store(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

Store::~Store() = default;

const std::string& Store::name() const { return _impl->name; }

std::filesystem::path Store::path() const { return _impl->path; }

bool Store::isOpen() const { return _impl->db != nullptr; }

std::optional<Value> Store::get(const StoreKey& key) const {
  auto it = _impl->find(key);
  if (it == _impl->entries.end() || it->key != key) return std::nullopt;
  return it->value;
}

bool Store::contains(const StoreKey& key) const {
  auto it = _impl->find(key);
  return it != _impl->entries.end() && it->key == key;
}

StoreResult Store::put(const StoreKey& key, const Value& value) {
  if (!isOpen()) return StoreResult::failure(_impl->failure("the store is closed"));
  uint8_t nonce[RecordSealer::nonceSize];
  if (_impl->sealer && !fillRandom(nonce, sizeof nonce)) {
    return StoreResult::failure(_impl->failure("no random bytes for a nonce"));
  }
  if (!_impl->writeEntry(key, value, nonce)) {
    std::string message = _impl->failure("cannot write", true);
    Log::e(logTag, message);
    return StoreResult::failure(std::move(message));
  }
  _impl->remember(key, value);
  return {};
}

StoreResult Store::add(const Value& value, int64_t* newKey) {
  if (!isOpen()) return StoreResult::failure(_impl->failure("the store is closed"));
  int64_t number = 0;
  if (!_impl->nextNumber(number)) return StoreResult::failure(_impl->failure("no free number"));
  StoreResult result = put(StoreKey(number), value);
  if (result && newKey) *newKey = number;
  return result;
}

StoreResult Store::addAll(const std::vector<Value>& values) {
  return _impl->addBatch(values, [&](size_t i) { return values[i]; });
}

StoreResult Store::addAll(std::vector<Value>&& values) {
  return _impl->addBatch(values, [&](size_t i) { return std::move(values[i]); });
}

StoreResult Store::remove(const StoreKey& key) {
  if (!isOpen()) return StoreResult::failure(_impl->failure("the store is closed"));
  uint8_t id[RecordSealer::idSize];
  if (!_impl->bindId(_impl->removeStmt.get(), key, id) || _impl->removeStmt.run() != SQLITE_DONE) {
    std::string message = _impl->failure("cannot remove", true);
    Log::e(logTag, message);
    return StoreResult::failure(std::move(message));
  }
  auto it = _impl->find(key);
  if (it != _impl->entries.end() && it->key == key) _impl->entries.erase(it);
  return {};
}

StoreResult Store::clear() {
  if (!isOpen()) return StoreResult::failure(_impl->failure("the store is closed"));
  if (_impl->clearStmt.run() != SQLITE_DONE) {
    std::string message = _impl->failure("cannot clear", true);
    Log::e(logTag, message);
    return StoreResult::failure(std::move(message));
  }
  _impl->entries.clear();
  return {};
}

size_t Store::count() const { return _impl->entries.size(); }

const StoreKey& Store::keyAt(size_t index) const {
  static const StoreKey none{std::string()};
  return index < _impl->entries.size() ? _impl->entries[index].key : none;
}

const Value& Store::valueAt(size_t index) const {
  static const Value none;
  return index < _impl->entries.size() ? _impl->entries[index].value : none;
}

StoreResult Store::flush() {
  if (!isOpen()) return StoreResult::failure(_impl->failure("the store is closed"));
  if (sqlite3_wal_checkpoint_v2(_impl->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) !=
      SQLITE_OK) {
    std::string message = _impl->failure("cannot write the log into the file", true);
    Log::e(logTag, message);
    return StoreResult::failure(std::move(message));
  }
  return {};
}

StoreResult Store::compact() { return flush(); }

void Store::close() {
  _impl->closeDb();
  _impl->entries.clear();
  _impl->entries.shrink_to_fit();
  _impl->sealer.reset();
  _impl->keyBytes.wipe();
}

}  // namespace vorlix

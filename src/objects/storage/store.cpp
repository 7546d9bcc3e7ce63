#include "objects/storage/store.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <system_error>
#include <utility>

#include "objects/storage/record_sealer.h"
#include "objects/storage/store_codec.h"
#include "objects/storage/store_order.h"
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
// How many records ahead loading asks for a record's bytes.
constexpr size_t kDecodeAhead = 8;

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

constexpr const char* kFileSuffixes[] = {"", "-wal", "-shm", "-journal"};

// Stores hold keys and the keychain: the database is created readable by its
// owner only (SQLite gives its log files the mode of the database), and a
// store made by an earlier version is narrowed the same way.
bool ownerOnly(const std::filesystem::path& path, bool create) {
  if (create) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  for (const char* suffix : kFileSuffixes) {
    const std::string file = path.string() + suffix;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) continue;
    if ((info.st_mode & 077) != 0 && ::chmod(file.c_str(), info.st_mode & 0700) != 0) return false;
  }
  return true;
}

}  // namespace

struct Store::Impl {
  std::string name;
  std::filesystem::path path;
  sqlite3* db = nullptr;
  std::unique_ptr<RecordSealer> sealer;
  // The entries in key order: keys and values side by side, so that a batch
  // handed over whole is kept as it is and lookups only touch the keys.
  std::vector<StoreKey> keys;
  std::vector<Value> values;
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

  // The id of a record of an encrypted store: the HMAC of its encoded key.
  // Leaves the encoded key in plain.
  bool idOf(const StoreKey& key, uint8_t* id) {
    plain.clear();
    store_codec::appendValue(keyValue(key), plain);
    uint8_t mac[RecordSealer::idSize];
    if (!sealer->recordId(plain, mac)) return false;
    std::copy(mac, mac + RecordSealer::idSize, id);
    return true;
  }

  // Seals key and value together under id into sealed.
  bool sealEntry(const StoreKey& key, const Value& value, const uint8_t* nonce, const uint8_t* id) {
    plain.clear();
    store_codec::appendValue(keyValue(key), plain);
    store_codec::appendValue(value, plain);
    sealed.clear();
    return sealer->seal(plain, std::span<const uint8_t>(id, RecordSealer::idSize), nonce, sealed);
  }

  // Runs the put statement for a sealed record; both buffers must outlive
  // the call.
  bool writeSealed(const uint8_t* id, std::span<const uint8_t> record) {
    sqlite3_stmt* stmt = putStmt.get();
    sqlite3_bind_blob(stmt, 1, id, RecordSealer::idSize, SQLITE_STATIC);
    sqlite3_bind_blob(stmt, 2, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    return putStmt.run() == SQLITE_DONE;
  }

  // Binds and runs the put statement for one entry; nonce is only used for
  // encrypted stores.
  bool writeEntry(const StoreKey& key, const Value& value, const uint8_t* nonce) {
    sqlite3_stmt* stmt = putStmt.get();
    if (sealer) {
      uint8_t id[RecordSealer::idSize];
      return idOf(key, id) && sealEntry(key, value, nonce, id) && writeSealed(id, asBytes(sealed));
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

  // The position of key, or where it would go.
  size_t find(const StoreKey& key) const {
    return static_cast<size_t>(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
  }

  bool holds(size_t at, const StoreKey& key) const { return at < keys.size() && keys[at] == key; }

  // The position of the first text key: numbered keys all come before it.
  size_t firstTextKey() const {
    return static_cast<size_t>(std::partition_point(keys.begin(), keys.end(),
                                                    [](const StoreKey& key) {
                                                      return std::holds_alternative<int64_t>(key);
                                                    }) -
                               keys.begin());
  }

  bool nextNumber(int64_t& number) {
    const size_t textStart = firstTextKey();
    if (textStart == 0) {
      number = 0;
      return true;
    }
    const int64_t highest = std::get<int64_t>(keys[textStart - 1]);
    if (highest == INT64_MAX) return false;
    number = highest < 0 ? 0 : highest + 1;
    return true;
  }

  void remember(const StoreKey& key, Value value) {
    const size_t at = find(key);
    if (holds(at, key)) {
      values[at] = std::move(value);
      return;
    }
    // Both vectors grow before either changes, so they never differ in size.
    StoreKey copy = key;
    keys.reserve(keys.size() + 1);
    values.reserve(values.size() + 1);
    keys.insert(keys.begin() + static_cast<ptrdiff_t>(at), std::move(copy));
    values.insert(values.begin() + static_cast<ptrdiff_t>(at), std::move(value));
  }

  void erase(size_t at) {
    keys.erase(keys.begin() + static_cast<ptrdiff_t>(at));
    values.erase(values.begin() + static_cast<ptrdiff_t>(at));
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

  // Reads every record. Encrypted stores return them in the order of their
  // ids, which says nothing about their keys, so the records are read into
  // one buffer first and their values decoded in key order: the entries are
  // built once, in place, and lie in memory in the order they are read.
  bool loadEntries(std::string& error) {
    Statement stmt;
    if (!stmt.prepare(db, "SELECT id, data FROM entries")) {
      error = failure("the file is damaged", true);
      return false;
    }
    // Numbered keys come before text keys, so each kind is sorted apart.
    std::vector<store_order::NumberedRecord> numbered;
    std::vector<store_order::TextRecord> texts;
    std::string encoded;
    // The records never take more than the file; reserving that keeps
    // decrypted bytes from being left behind in outgrown buffers.
    encoded.reserve(databaseSize());
    std::string opened;
    auto wipe = [&] {
      OPENSSL_cleanse(encoded.data(), encoded.size());
      OPENSSL_cleanse(opened.data(), opened.size());
    };
    auto keep = [&](StoreKey key, std::span<const uint8_t> data) {
      const size_t offset = encoded.size();
      if (!data.empty()) encoded.append(reinterpret_cast<const char*>(data.data()), data.size());
      if (auto* number = std::get_if<int64_t>(&key)) {
        numbered.push_back({*number, offset, data.size()});
      } else {
        texts.push_back({std::move(std::get<std::string>(key)), offset, data.size()});
      }
    };
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
      auto data = blobOf(stmt.get(), 1);
      if (sealer) {
        auto id = blobOf(stmt.get(), 0);
        if (id.size() != RecordSealer::idSize || !sealer->open(data, id, opened)) {
          wipe();
          error = failure("a record is damaged or was altered");
          return false;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(opened.data());
        size_t pos = 0;
        StoreKey key;
        if (!store_codec::readKey(bytes, opened.size(), pos, key)) {
          wipe();
          error = failure("a record is damaged");
          return false;
        }
        keep(std::move(key), std::span<const uint8_t>(bytes + pos, opened.size() - pos));
      } else {
        const int type = sqlite3_column_type(stmt.get(), 0);
        if (type == SQLITE_INTEGER) {
          keep(static_cast<int64_t>(sqlite3_column_int64(stmt.get(), 0)), data);
        } else if (type == SQLITE_TEXT) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
          keep(std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt.get(), 0))), data);
        } else {
          error = failure("a record is damaged");
          return false;
        }
      }
    }
    if (rc != SQLITE_DONE) {
      wipe();
      error = failure("the file is damaged", true);
      return false;
    }
    store_order::sortByKey(numbered);
    store_order::sortByKey(texts);
    keys.reserve(numbered.size() + texts.size());
    values.reserve(numbered.size() + texts.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(encoded.data());
    auto decode = [&](auto& records) {
      for (size_t i = 0; i < records.size(); ++i) {
        // The buffer holds the records in the order they were read, not in
        // key order: asking for the bytes of a record a few ahead hides the
        // wait for memory.
        if (i + kDecodeAhead < records.size()) {
          __builtin_prefetch(bytes + records[i + kDecodeAhead].offset);
        }
        keys.emplace_back(std::move(records[i].key));
        if (!store_codec::decodeValue(bytes + records[i].offset, records[i].size,
                                      values.emplace_back())) {
          return false;
        }
      }
      return true;
    };
    const bool ok = decode(numbered) && decode(texts);
    wipe();
    if (!ok) error = failure("a record is damaged");
    return ok;
  }

  // The size of the database in bytes, write-ahead log included; 0 when
  // SQLite cannot tell.
  size_t databaseSize() const {
    Statement stmt;
    int64_t size = 1;
    for (const char* pragma : {"PRAGMA page_count", "PRAGMA page_size"}) {
      if (!stmt.prepare(db, pragma) || sqlite3_step(stmt.get()) != SQLITE_ROW) return 0;
      size *= sqlite3_column_int64(stmt.get(), 0);
    }
    return size > 0 ? static_cast<size_t>(size) : 0;
  }

  // Writes batch under the numbers from first on. The records are sealed in
  // key order, as the values lie in memory, into one buffer, and written in
  // the order of their ids rather than of their numbers: the ids are
  // scattered, and SQLite adds ascending keys to its B-tree at a fraction of
  // the cost. The order of the rows within the transaction changes nothing
  // else.
  bool writeSealedBatch(int64_t first, const std::vector<Value>& batch, const Bytes& nonces) {
    const size_t count = batch.size();
    std::vector<uint8_t> ids(count * RecordSealer::idSize);
    std::vector<size_t> ends(count);
    std::string records;
    records.reserve(count * (RecordSealer::overhead + 32));
    for (size_t i = 0; i < count; ++i) {
      uint8_t* id = ids.data() + i * RecordSealer::idSize;
      // The encoded key is both what the id is made of and the start of the
      // sealed plaintext.
      plain.clear();
      store_codec::appendValue(Value(first + static_cast<int64_t>(i)), plain);
      uint8_t mac[RecordSealer::idSize];
      if (!sealer->recordId(plain, mac)) return false;
      std::copy(mac, mac + RecordSealer::idSize, id);
      store_codec::appendValue(batch[i], plain);
      if (!sealer->seal(plain, std::span<const uint8_t>(id, RecordSealer::idSize),
                        nonces.data() + i * RecordSealer::nonceSize, records)) {
        return false;
      }
      ends[i] = records.size();
    }
    const auto* sealedBytes = reinterpret_cast<const uint8_t*>(records.data());
    for (size_t i : store_order::byId(ids, RecordSealer::idSize)) {
      const size_t start = i == 0 ? 0 : ends[i - 1];
      if (!writeSealed(ids.data() + i * RecordSealer::idSize,
                       std::span<const uint8_t>(sealedBytes + start, ends[i] - start))) {
        return false;
      }
    }
    return true;
  }

  // Writes batch under the next numbers in one transaction and, once it is
  // committed, keeps them in memory; until then batch stays untouched.
  StoreResult addBatch(std::vector<Value>& batch) {
    if (!db) return StoreResult::failure(failure("the store is closed"));
    if (batch.empty()) return {};
    int64_t first = 0;
    if (!nextNumber(first) || INT64_MAX - first < static_cast<int64_t>(batch.size())) {
      return StoreResult::failure(failure("no free number"));
    }
    Bytes nonces;
    if (sealer) {
      nonces.resize(batch.size() * RecordSealer::nonceSize);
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
    if (sealer) {
      if (!writeSealedBatch(first, batch, nonces)) return fail("cannot write");
    } else {
      for (size_t i = 0; i < batch.size(); ++i) {
        if (!writeEntry(StoreKey(first + static_cast<int64_t>(i)), batch[i], nullptr)) {
          return fail("cannot write");
        }
      }
    }
    if (commitStmt.run() != SQLITE_DONE) return fail("cannot commit");

    // The new numbers are above every numbered key, so they go just before
    // the first text key; a batch for an empty store is kept as it is.
    const size_t at = firstTextKey();
    std::vector<StoreKey> added;
    added.reserve(batch.size());
    for (size_t i = 0; i < batch.size(); ++i) added.emplace_back(first + static_cast<int64_t>(i));
    if (keys.empty()) {
      keys = std::move(added);
      values = std::move(batch);
      return {};
    }
    keys.reserve(keys.size() + added.size());
    values.reserve(values.size() + batch.size());
    keys.insert(keys.begin() + static_cast<ptrdiff_t>(at), std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
    values.insert(values.begin() + static_cast<ptrdiff_t>(at),
                  std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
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
      for (const char* suffix : kFileSuffixes) {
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
  if (!ownerOnly(impl->path, createdHere)) {
    createdHere = false;
    return fail(impl->failure("cannot restrict the file to its owner"));
  }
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
  const bool known = tables == std::vector<std::string>{"entries", "meta"};
  if (!tables.empty() && !known) return fail(impl->failure("the file is not a store"));
  if (known && !impl->checkMeta(encrypted, message)) return fail(message);
  if (!impl->enableWal()) {
    return fail(impl->failure("cannot switch to write-ahead logging", true));
  }
  // NORMAL is safe in WAL mode: a crash loses at most the last commits, never
  // the file; a store whose creation is lost is simply made again.
  impl->exec("PRAGMA synchronous = NORMAL");
  if (!known && !impl->create(encrypted, message)) return fail(message);
  if (known && !impl->loadEntries(message)) return fail(message);
  // A larger page cache keeps a batch of a hundred thousand codes in memory
  // until it commits instead of spilling pages to the log. It is set after
  // loading: a cache that large would keep every page read on the way.
  impl->exec("PRAGMA cache_size = -16384");
  if (!impl->prepareStatements()) return fail(impl->failure("cannot prepare statements", true));
  return std::unique_ptr<Store>(new Store(std::move(impl)));
}

Store::Store(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

StoreResult Store::deleteFiles(const std::filesystem::path& folder, const std::string& name) {
  if (!validName(name)) return StoreResult::failure("Store \"" + name + "\": invalid store name");
  const std::string path = (folder / (name + ".sqlite")).string();
  for (const char* suffix : kFileSuffixes) {
    std::error_code error;
    std::filesystem::remove(path + suffix, error);
    if (error) {
      return StoreResult::failure("Store \"" + name + "\": cannot delete " + path + suffix + ": " +
                                  error.message());
    }
  }
  return {};
}

Store::~Store() = default;

const std::string& Store::name() const { return _impl->name; }

std::filesystem::path Store::path() const { return _impl->path; }

bool Store::isOpen() const { return _impl->db != nullptr; }

std::optional<Value> Store::get(const StoreKey& key) const {
  const size_t at = _impl->find(key);
  if (!_impl->holds(at, key)) return std::nullopt;
  return _impl->values[at];
}

bool Store::contains(const StoreKey& key) const { return _impl->holds(_impl->find(key), key); }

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
  std::vector<Value> copy = values;
  return _impl->addBatch(copy);
}

StoreResult Store::addAll(std::vector<Value>&& values) { return _impl->addBatch(values); }

StoreResult Store::putAll(const std::vector<std::pair<StoreKey, Value>>& entries) {
  if (!isOpen()) return StoreResult::failure(_impl->failure("the store is closed"));
  if (entries.empty()) return {};
  Bytes nonces;
  if (_impl->sealer) {
    nonces.resize(entries.size() * RecordSealer::nonceSize);
    if (!fillRandom(nonces.data(), nonces.size())) {
      return StoreResult::failure(_impl->failure("no random bytes for a nonce"));
    }
  }
  auto fail = [&](std::string_view what) {
    std::string message = _impl->failure(what, true);
    _impl->rollbackStmt.run();
    Log::e(logTag, message);
    return StoreResult::failure(std::move(message));
  };
  if (_impl->beginStmt.run() != SQLITE_DONE) return fail("cannot start a transaction");
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* nonce = _impl->sealer ? nonces.data() + i * RecordSealer::nonceSize : nullptr;
    if (!_impl->writeEntry(entries[i].first, entries[i].second, nonce)) return fail("cannot write");
  }
  if (_impl->commitStmt.run() != SQLITE_DONE) return fail("cannot commit");
  for (const auto& [key, value] : entries) _impl->remember(key, value);
  return {};
}

StoreResult Store::remove(const StoreKey& key) {
  if (!isOpen()) return StoreResult::failure(_impl->failure("the store is closed"));
  uint8_t id[RecordSealer::idSize];
  if (!_impl->bindId(_impl->removeStmt.get(), key, id) || _impl->removeStmt.run() != SQLITE_DONE) {
    std::string message = _impl->failure("cannot remove", true);
    Log::e(logTag, message);
    return StoreResult::failure(std::move(message));
  }
  const size_t at = _impl->find(key);
  if (_impl->holds(at, key)) _impl->erase(at);
  return {};
}

StoreResult Store::clear() {
  if (!isOpen()) return StoreResult::failure(_impl->failure("the store is closed"));
  if (_impl->clearStmt.run() != SQLITE_DONE) {
    std::string message = _impl->failure("cannot clear", true);
    Log::e(logTag, message);
    return StoreResult::failure(std::move(message));
  }
  _impl->keys.clear();
  _impl->values.clear();
  return {};
}

size_t Store::count() const { return _impl->keys.size(); }

const StoreKey& Store::keyAt(size_t index) const {
  static const StoreKey none{std::string()};
  return index < _impl->keys.size() ? _impl->keys[index] : none;
}

const Value& Store::valueAt(size_t index) const {
  static const Value none;
  return index < _impl->values.size() ? _impl->values[index] : none;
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
  _impl->keys = {};
  _impl->values = {};
  _impl->sealer.reset();
  _impl->keyBytes.wipe();
}

}  // namespace vorlix

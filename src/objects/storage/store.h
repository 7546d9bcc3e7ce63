#pragma once
// A named key-value store: one SQLite database file per store in a folder,
// written in transactions (WAL mode), so a crash never leaves half a write.
// An encrypted store seals every record, key and value together, with
// AES-256-GCM under a 32-byte store key and finds records by an HMAC of the
// key; nothing readable remains in its file. Entries are kept in memory in
// key order: numbered keys by value, text keys by text comparison.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "utils/crypt/bytes.h"
#include "utils/value.h"

namespace vorlix {

using StoreKey = std::variant<int64_t, std::string>;

// The result of an operation that can fail; the error is a readable text.
// Never ignored: a failed write must reach the person or the log.
struct [[nodiscard]] StoreResult {
  bool ok = true;
  std::string error;
  explicit operator bool() const { return ok; }
  static StoreResult failure(std::string message) { return {false, std::move(message)}; }
};

class Store {
 public:
  // Opens (creating when missing) "<folder>/<name>.sqlite", readable and
  // writable by its owner only, as are its log files. With a key the
  // store is encrypted; opening an existing store with a wrong key, a
  // damaged file or an unreadable folder fails with an error and never
  // overwrites the file. Gives nullptr and sets error on failure.
  static std::unique_ptr<Store> open(const std::filesystem::path& folder, const std::string& name,
                                     std::optional<SecureBytes> key, std::string* error);
  ~Store();

  // Deletes the files of a store that is not open (database, log, shared
  // memory); a store that does not exist is no error.
  static StoreResult deleteFiles(const std::filesystem::path& folder, const std::string& name);

  [[nodiscard]] const std::string& name() const;
  [[nodiscard]] std::filesystem::path path() const;
  [[nodiscard]] bool isOpen() const;

  [[nodiscard]] std::optional<Value> get(const StoreKey& key) const;
  [[nodiscard]] bool contains(const StoreKey& key) const;
  StoreResult put(const StoreKey& key, const Value& value);
  // Adds under the next free number (one above the highest numbered key).
  StoreResult add(const Value& value, int64_t* newKey = nullptr);
  // Adds many values in one transaction, under consecutive numbers.
  StoreResult addAll(const std::vector<Value>& values);
  // The same, keeping the values themselves in memory instead of copies; they
  // are left untouched when the write fails.
  StoreResult addAll(std::vector<Value>&& values);
  // Writes many entries in one transaction; nothing changes when it fails.
  StoreResult putAll(const std::vector<std::pair<StoreKey, Value>>& entries);
  StoreResult remove(const StoreKey& key);
  StoreResult clear();

  [[nodiscard]] size_t count() const;
  // By position in key order, 0 to count() - 1; an index beyond that gives
  // an empty text key and a null value.
  [[nodiscard]] const StoreKey& keyAt(size_t index) const;
  [[nodiscard]] const Value& valueAt(size_t index) const;

  // Checkpoints the write-ahead log into the database file.
  StoreResult flush();
  // Every later commit is synced to disk before it returns, so that it
  // outlives a power cut, not only a crash. For stores whose writes cannot
  // be made again (what a server issued once).
  StoreResult syncEveryCommit();
  StoreResult compact();
  void close();

 private:
  struct Impl;
  explicit Store(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> _impl;
};

}  // namespace vorlix

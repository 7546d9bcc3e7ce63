// Storing and listing an event's participation codes: 100,000 code records
// added in one batch to an encrypted store, the store closed, reopened and
// every record read back by position; beside it the raw SQLite cost of
// writing and reading the same number of blobs of the same sizes, and that
// cost plus the raw GCM and HMAC calls. Reading alone is measured likewise.

#include <benchmark/benchmark.h>
#include <glib.h>
#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "objects/storage/record_sealer.h"
#include "objects/storage/store.h"
#include "objects/storage/store_codec.h"
#include "raw_crypto.h"

namespace {

using vorlix::List;
using vorlix::RecordSealer;
using vorlix::SecureBytes;
using vorlix::Store;
using vorlix::Value;
using vorlix::bench::RawCrypto;

// Every write, read and floor works on this many records.
constexpr int codeCount = 100000;

using vorlix::bench::BenchDir;

// The key is fixed, so a store reopened later, or in another benchmark, opens records sealed by
// writeCodes. Byte i is i * 31 + 5.
SecureBytes benchKey() {
  SecureBytes key(32);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 31 + 5);
  return key;
}

// 24-character codes like the ones an event hands out.
std::vector<Value> makeCodes() {
  std::vector<Value> codes;
  codes.reserve(codeCount);
  char text[32];
  for (int i = 0; i < codeCount; ++i) {
    // Each code is exactly 24 characters. For example, i = 150 gives "AB53C-D000150E-FGHI-JKLM",
    // since 150 % 97 is 53. Each record is a two-element list: the code and the integer 1.
    std::snprintf(text, sizeof text, "AB%02dC-D%06dE-FGHI-JKLM", i % 97, i);
    codes.emplace_back(List{Value(std::string(text, 24)), Value(1)});
  }
  return codes;
}

// Built once; each write takes its own copy of it.
const std::vector<Value>& codes() {
  static const std::vector<Value> made = makeCodes();
  return made;
}

// Reads each position below count() and sums the lengths of the first list elements. With all
// 100,000 codes stored, the total is 100,000 × 24 = 2,400,000.
size_t readAll(const Store& store) {
  size_t total = 0;
  for (size_t i = 0; i < store.count(); ++i) {
    total += store.valueAt(i).asList()[0].asString().size();
  }
  return total;
}

// The caller hands its freshly made code records over to the store.
void writeCodes(const std::filesystem::path& folder, std::vector<Value> batch) {
  // The store goes out of scope on return, before the caller opens the same folder again.
  auto store = Store::open(folder, "codes", benchKey(), nullptr);
  if (!store || !store->addAll(std::move(batch))) throw std::runtime_error("store failed");
}

void BM_StoreCodes(benchmark::State& state) {
  for (auto _ : state) {
    // Copying the 100,000 values is untimed. The copy is then moved into writeCodes, so the timed
    // part makes no copy.
    state.PauseTiming();
    {
      BenchDir dir;
      std::vector<Value> batch = codes();
      state.ResumeTiming();
      writeCodes(dir.path(), std::move(batch));
      // Reopening and reading are timed together with the write, as in rawWriteAndRead.
      auto store = Store::open(dir.path(), "codes", benchKey(), nullptr);
      benchmark::DoNotOptimize(readAll(*store));
      store->close();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

// The codes are written once, outside the loop; each iteration only opens the store and reads
// every record.
void BM_ReadCodes(benchmark::State& state) {
  BenchDir dir;
  writeCodes(dir.path(), codes());
  for (auto _ : state) {
    auto store = Store::open(dir.path(), "codes", benchKey(), nullptr);
    benchmark::DoNotOptimize(readAll(*store));
  }
}

// The blobs an encrypted store writes for the codes: a 32-byte id and the
// sealed record (nonce, encoded key and value, tag).
struct RawRecords {
  // The three vectors are parallel by index: the encoded index and record, its 32-byte id, and its
  // sealed blob.
  std::vector<std::string> plaintexts;
  std::vector<std::string> ids;
  std::vector<std::string> records;
};

const RawRecords& rawRecords() {
  // Built once with RecordSealer from fixed salt and nonce arrays. This gives the floors blobs of
  // the store's sizes, and building them is never timed.
  static const RawRecords made = [] {
    RawRecords raw;
    RecordSealer sealer;
    const uint8_t salt[RecordSealer::saltSize] = {};
    sealer.init(benchKey().span(), salt);
    const uint8_t nonce[RecordSealer::nonceSize] = {};
    for (int i = 0; i < codeCount; ++i) {
      std::string plain;
      vorlix::store_codec::appendValue(Value(i), plain);
      vorlix::store_codec::appendValue(codes()[i], plain);
      uint8_t id[RecordSealer::idSize];
      // The id is derived only from the first four bytes of the encoding, which begins with the
      // encoded index.
      sealer.recordId(plain.substr(0, 4), id);
      std::string record;
      sealer.seal(plain, id, nonce, record);
      raw.plaintexts.push_back(plain);
      raw.ids.emplace_back(reinterpret_cast<const char*>(id), sizeof id);
      raw.records.push_back(record);
    }
    return raw;
  }();
  return made;
}

void check(int rc, int expected) {
  if (rc != expected) throw std::runtime_error("sqlite call failed");
}

// Declared early because rawWriteAndRead ends by calling it.
void rawRead(const std::filesystem::path& file, RawCrypto* crypto);

// Writes the blobs in one transaction, closes, reopens and reads them back.
void rawWriteAndRead(const std::filesystem::path& file, RawCrypto* crypto) {
  const RawRecords& raw = rawRecords();
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Gives the same table shape as the code store: the id as primary key, WITHOUT ROWID, and the
  // sealed data as a blob.
  check(sqlite3_exec(
            db,
            "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA cache_size = -16384;"
            "CREATE TABLE entries (id PRIMARY KEY, data BLOB NOT NULL) WITHOUT ROWID;",
            nullptr, nullptr, nullptr),
        SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO entries (id, data) VALUES (?1, ?2)", -1, &insert,
                           nullptr),
        SQLITE_OK);
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  uint8_t id[32];
  uint8_t sealed[256];
  // Without crypto, the precomputed id and record are inserted. With crypto, hmac and seal are
  // still performed so that their cost is timed, and the freshly sealed buffer is inserted.
  for (int i = 0; i < codeCount; ++i) {
    const void* idBytes = raw.ids[i].data();
    const void* record = raw.records[i].data();
    if (crypto) {
      crypto->hmac(raw.plaintexts[i].substr(0, 4), id);
      crypto->seal(raw.plaintexts[i], id, sealed + 12);
      idBytes = raw.ids[i].data();  // the stored ids stay the same in both floors
      record = sealed;
    }
    sqlite3_bind_blob(insert, 1, idBytes, 32, SQLITE_STATIC);
    // The length always comes from the precomputed record, so both floors write blobs of the same
    // sizes.
    sqlite3_bind_blob(insert, 2, record, static_cast<int>(raw.records[i].size()), SQLITE_STATIC);
    check(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  // One commit for all 100,000 inserts.
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  // Reading goes through a new connection after close, matching the store benchmark's reopen.
  rawRead(file, crypto);
}

// Reopens the file and reads every blob back.
void rawRead(const std::filesystem::path& file, RawCrypto* crypto) {
  sqlite3* db = nullptr;
  check(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* select = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT id, data FROM entries", -1, &select, nullptr), SQLITE_OK);
  std::vector<std::string> rows;
  rows.reserve(codeCount);
  uint8_t opened[256];
  while (sqlite3_step(select) == SQLITE_ROW) {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(select, 1));
    const int size = sqlite3_column_bytes(select, 1);
    if (crypto) {
      // Each row keeps size - 28 bytes of opened data; with crypto the id column is handed to
      // open, while the plain floor keeps the whole blob.
      crypto->open(data, size, static_cast<const uint8_t*>(sqlite3_column_blob(select, 0)), opened);
      rows.emplace_back(reinterpret_cast<const char*>(opened), size - 28);
    } else {
      rows.emplace_back(reinterpret_cast<const char*>(data), size);
    }
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  benchmark::DoNotOptimize(rows.data());
}

void BM_StoreCodes_Floor(benchmark::State& state) {
  // Builds the precomputed records before the first timed iteration.
  rawRecords();
  for (auto _ : state) {
    state.PauseTiming();
    {
      BenchDir dir;
      state.ResumeTiming();
      rawWriteAndRead(dir.path() / "raw.sqlite", nullptr);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void BM_StoreCodes_CryptoFloor(benchmark::State& state) {
  rawRecords();
  // Made once, with the same key bytes as the store.
  RawCrypto crypto(benchKey());
  for (auto _ : state) {
    state.PauseTiming();
    {
      BenchDir dir;
      state.ResumeTiming();
      rawWriteAndRead(dir.path() / "raw.sqlite", &crypto);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
}

void BM_ReadCodes_Floor(benchmark::State& state) {
  BenchDir dir;
  // Written once, so each iteration times only reading.
  rawWriteAndRead(dir.path() / "raw.sqlite", nullptr);
  for (auto _ : state) rawRead(dir.path() / "raw.sqlite", nullptr);
}

}  // namespace

// Five iterations of each case, each write case in a new folder.
BENCHMARK(BM_StoreCodes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_StoreCodes_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_StoreCodes_CryptoFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadCodes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadCodes_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Storing the participation codes of one generation answer: 10,000 codes
// sealed by the server for the administrator are decrypted, read from their
// YAML list and stored in the event's encrypted code store in one batch.
// Beside it the floor: the same message decryption, then for each code the
// raw HMAC and GCM calls and an SQLite insert, all in one transaction.

#include <benchmark/benchmark.h>
#include <glib.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "objects/account.h"
#include "objects/storage/store.h"
#include "objects/voting_event.h"
#include "objects/voting_server.h"
#include "raw_crypto.h"
#include "ui/admin/lot_controller.h"
#include "utils/crypt/my_aes_crypt.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/yaml_converter.h"

namespace {

using namespace vorlix;

// Each answer carries exactly this many codes, and BM_StoreLotAnswer fails unless the controller
// reports the same count afterwards.
constexpr int codeCount = 10'000;

using vorlix::bench::BenchDir;

// The key is the same on every call: byte i is i * 7 + 3, so the first bytes are 3, 10, 17. The
// store and the floor's RawCrypto therefore get identical key bytes.
SecureBytes storeKey() {
  SecureBytes key(32);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 3);
  return key;
}

// The administrator, the server and one answer's "Lot-Codes~" for them.
struct Answer {
  std::shared_ptr<Account> account = std::make_shared<Account>();
  std::shared_ptr<VotingServer> server = std::make_shared<VotingServer>();
  std::shared_ptr<VotingEvent> event = std::make_shared<VotingEvent>();
  std::vector<std::string> codes;
  std::string sealed;

  // Makes the administrator's key pair and a separate server key pair. Only the server's public
  // key is kept on the server object; the server pair is used once, to seal the YAML, and then
  // dropped. Throws if either pair cannot be made.
  Answer() {
    account->keyPairX = MyEcCrypt::createKeyPairX();
    const auto serverKeys = MyEcCrypt::createKeyPairX();
    if (!account->keyPairX || !serverKeys) throw std::runtime_error("no key pair");
    server->publicKeyX = serverKeys->publicKey;
    event->eventId = "verein/e-2026";
    List list;
    char text[32];
    for (int i = 0; i < codeCount; ++i) {
      // The six-digit index keeps every code unique. For example, i = 1000 gives
      // "K003X-001000Q-ZRTW", since 1000 % 997 is 3; its 18 characters fit the 32-byte buffer.
      std::snprintf(text, sizeof text, "K%03dX-%06dQ-ZRTW", i % 997, i);
      codes.emplace_back(text);
      // The YAML list gets its own copy, while codes keeps the plain texts for the floor's
      // per-code loop.
      list.emplace_back(codes.back());
    }
    const std::string yaml = YamlConverter().toYaml(Map{{"codes", std::move(list)}});
    // The message is sealed with the server pair for the administrator's public key. Both
    // benchmarks open it with the administrator's pair and the server's public key.
    sealed = MyAesCrypt::encryptMessage(*serverKeys, yaml, account->keyPairX->publicKey);
  }
};

// This static is built once, on first use, and both benchmarks share it, so key generation and
// YAML building are never timed.
const Answer& answer() {
  static const Answer made;
  return made;
}

void BM_StoreLotAnswer(benchmark::State& state) {
  const Answer& a = answer();
  for (auto _ : state) {
    // Untimed setup makes a new folder, an empty store and an initialised controller, so each
    // timed run starts from no stored codes.
    state.PauseTiming();
    {
      BenchDir dir;
      std::shared_ptr<Store> store = Store::open(dir.path(), "codes", storeKey(), nullptr);
      LotController lots(a.server, a.event, a.account);
      if (!store || !lots.initController(store)) throw std::runtime_error("store failed");
      state.ResumeTiming();
      auto plain = a.account->decryptServerMessage(a.sealed, *a.server);
      // Only decryption and the batch store are timed. An empty decryption is treated as an error,
      // and so is a result of addLotCodesFromServerResponse that converts to true.
      if (!plain || lots.addLotCodesFromServerResponse(*plain)) throw std::runtime_error("failed");
      state.PauseTiming();
      if (lots.count() != codeCount) throw std::runtime_error("codes missing");
    }
    // Timing resumes only after the block closes, so destroying the controller, the store and the
    // folder object stays untimed.
    state.ResumeTiming();
  }
}

// Any return code other than the expected one throws, so a failed SQLite call stops the benchmark.
void check(int rc, int expected) {
  if (rc != expected) throw std::runtime_error("sqlite call failed");
}

void BM_StoreLotAnswer_Floor(benchmark::State& state) {
  const Answer& a = answer();
  // Built once, outside the loop, with the same key bytes as the code store.
  bench::RawCrypto crypto(storeKey());
  for (auto _ : state) {
    state.PauseTiming();
    {
      BenchDir dir;
      sqlite3* db = nullptr;
      check(sqlite3_open((dir.path() / "raw.sqlite").c_str(), &db), SQLITE_OK);
      // Synced commits, as the code store makes them: codes a server issued
      // must outlive a power cut.
      check(sqlite3_exec(db,
                         "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                         "PRAGMA cache_size = -16384;"
                         "CREATE TABLE entries (id PRIMARY KEY, data BLOB NOT NULL) WITHOUT ROWID;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
      // The statement is prepared once per iteration and reused for all 10,000 rows through reset.
      sqlite3_stmt* insert = nullptr;
      check(sqlite3_prepare_v2(db, "INSERT INTO entries (id, data) VALUES (?1, ?2)", -1, &insert,
                               nullptr),
            SQLITE_OK);
      state.ResumeTiming();
      // This is the same decryption as the administrator path, but the YAML is never parsed;
      // DoNotOptimize keeps the result alive.
      std::string plain =
          MyAesCrypt::decryptMessage(*a.account->keyPairX, a.sealed, *a.server->publicKeyX);
      benchmark::DoNotOptimize(plain.data());
      // All inserts share one transaction, so the synced commit happens once per batch.
      check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
      uint8_t id[32];
      // seal writes starting at offset 12 and leaves the first 12 bytes untouched. The bound
      // length is code.size() + 28, which is 46 bytes for these 18-character codes.
      uint8_t sealed[256];
      for (int i = 0; i < codeCount; ++i) {
        const std::string& code = a.codes[static_cast<size_t>(i)];
        // The HMAC input is the index as decimal text, for example "42", so each row gets its own
        // 32-byte primary key.
        crypto.hmac(std::to_string(i), id);
        crypto.seal(code, id, sealed + 12);
        // SQLITE_STATIC makes SQLite use these buffers without copying them. That holds here
        // because they are rewritten only after step and reset have finished.
        sqlite3_bind_blob(insert, 1, id, 32, SQLITE_STATIC);
        sqlite3_bind_blob(insert, 2, sealed, static_cast<int>(code.size() + 28), SQLITE_STATIC);
        check(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
      }
      check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
      // Finalising the statement and closing the connection stay untimed.
      state.PauseTiming();
      sqlite3_finalize(insert);
      sqlite3_close(db);
    }
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_StoreLotAnswer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_StoreLotAnswer_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

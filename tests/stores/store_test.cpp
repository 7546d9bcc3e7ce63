/*
 * Tests Store, the SQLite-backed key-value file, in plain and encrypted form through a
 * parameterised fixture, and tests store_codec's value decoding. Most tests write through one
 * Store object, let it go out of scope or close it, then open a fresh one so the checks read from
 * the file. Keys are int64 numbers or text: numbers come first in ascending order, then text by
 * bytes, and added entries are numbered after the highest key. Other tests open with wrong keys,
 * damaged files, unusable paths or records edited with raw SQL, and expect open to fail with an
 * error and leave the file unchanged.
 */
#include "objects/storage/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "objects/storage/record_sealer.h"
#include "objects/storage/store_codec.h"
#include "stores/store_test_util.h"
#include "support/main_loop.h"

namespace vorlix {
namespace {

using test::readFileBytes;
using test::TempDir;
using test::testStoreKey;
using test::writeFileBytes;

// Opens with the fixed test key when encrypted and with no key otherwise. A failure is recorded
// together with the error text, and the null pointer is returned as is, so callers that
// dereference it assert first.
std::unique_ptr<Store> openOrFail(const std::filesystem::path& folder, const std::string& name,
                                  bool encrypted) {
  std::string error;
  auto store = Store::open(
      folder, name, encrypted ? std::optional<SecureBytes>(testStoreKey()) : std::nullopt, &error);
  EXPECT_TRUE(store) << error;
  return store;
}

// Reads keys by position from 0 to count() - 1, which lists them in the store's own order.
std::vector<StoreKey> keysOf(const Store& store) {
  std::vector<StoreKey> keys;
  for (size_t i = 0; i < store.count(); ++i) keys.push_back(store.keyAt(i));
  return keys;
}

// Every test of the plain and the encrypted store runs for both.
class StoreBothKinds : public testing::TestWithParam<bool> {
 protected:
  // Each test instance gets its own temporary folder, so the plain and encrypted runs never share
  // files.
  TempDir dir;
  std::unique_ptr<Store> open(const std::string& name = "box") {
    return openOrFail(dir.path(), name, GetParam());
  }
};

// testing::Bool() runs every test with false and then true; the lambda names the two runs plain
// and encrypted.
INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, StoreBothKinds, testing::Bool(),
                         [](const auto& info) { return info.param ? "encrypted" : "plain"; });

TEST_P(StoreBothKinds, EveryValueTypeSurvivesReopening) {
  // Keys are set as z, a, m, so a map sorted by key would come back as a, m, z; getting z, a, m
  // back proves insertion order is kept.
  Map ordered;
  ordered.set("z", 1);
  ordered.set("a", List{Value(), Value(2.5), Value("x")});
  ordered.set("m", Map{{"inner", true}});
  const std::vector<std::pair<std::string, Value>> cases = {
      {"null", Value()},
      {"empty text", Value("")},
      {"text", Value("Grüße \n\t\"quoted\" \x01")},
      {"zero", Value(0)},
      {"negative", Value(-1)},
      {"int min", Value(std::numeric_limits<int64_t>::min())},
      {"int max", Value(std::numeric_limits<int64_t>::max())},
      {"int one", Value(1)},
      {"double one", Value(1.0)},
      {"double small", Value(1e-300)},
      {"double big", Value(-1.7976931348623157e308)},
      {"true", Value(true)},
      {"false", Value(false)},
      {"empty list", Value(List{})},
      {"empty map", Value(Map{})},
      {"lot code", Value(List{Value("ABCD-EFGH-IJKL-MNOP-QRST"), Value(1)})},
      {"nested map keeps key order", Value(ordered)},
  };
  {
    auto store = open();
    for (const auto& [key, value] : cases) ASSERT_TRUE(store->put(key, value)) << key;
    // Negative zero is kept out of the cases because it compares equal to 0.0; only signbit after
    // reopening shows that its sign survived.
    ASSERT_TRUE(store->put("negative zero", Value(-0.0)));
  }
  auto store = open();
  for (const auto& [key, value] : cases) {
    auto read = store->get(key);
    ASSERT_TRUE(read.has_value()) << key;
    // The type is checked on its own so that cases such as int one and double one are kept apart.
    EXPECT_EQ(read->type(), value.type()) << key;
    EXPECT_EQ(*read, value) << key;
  }
  std::vector<std::string> mapKeys;
  const Value nested = *store->get("nested map keeps key order");
  for (const auto& entry : nested.asMap()) {
    mapKeys.push_back(entry.key);
  }
  EXPECT_EQ(mapKeys, (std::vector<std::string>{"z", "a", "m"}));
  auto negativeZero = store->get("negative zero");
  ASSERT_TRUE(negativeZero && negativeZero->isDouble());
  EXPECT_TRUE(std::signbit(negativeZero->asDouble()));
}

// Gives each key a value naming its kind and content, so reading by position shows that values
// stay with their keys.
Value describe(const StoreKey& key) {
  if (const auto* number = std::get_if<int64_t>(&key))
    return Value("int " + std::to_string(*number));
  return Value("text " + std::get<std::string>(key));
}

TEST_P(StoreBothKinds, KeepsKeyOrderAndReadsByPosition) {
  // Numbers come first in numeric order (-5, 2, 10), then text by bytes: "" before "10", "10"
  // before "2" because '1' < '2', and the key starting with byte 0xc3 after "b" (0x62).
  const std::vector<StoreKey> expected = {
      StoreKey(int64_t{-5}), StoreKey(int64_t{2}), StoreKey(int64_t{10}), StoreKey(""),
      StoreKey("10"),        StoreKey("2"),        StoreKey("b"),         StoreKey("\xc3\xa4"),
  };
  {
    auto store = open();
    // Inserted out of order, so the order read back is the store's own, not the order of
    // insertion.
    for (const StoreKey& key :
         {StoreKey("b"), StoreKey("10"), StoreKey(int64_t{10}), StoreKey("\xc3\xa4"), StoreKey("2"),
          StoreKey(int64_t{2}), StoreKey(""), StoreKey(int64_t{-5})}) {
      ASSERT_TRUE(store->put(key, describe(key)));
    }
    // Checked before reopening too, so the order held while open and the order rebuilt from the
    // file must agree.
    EXPECT_EQ(keysOf(*store), expected);
  }
  auto store = open();
  EXPECT_EQ(keysOf(*store), expected);
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(store->valueAt(i), describe(expected[i]));

  // A store of numbered keys only.
  const std::vector<StoreKey> numbers = {int64_t{-5}, int64_t{2}, int64_t{10}, int64_t{300}};
  {
    auto numbered = open("numbers");
    // Inserted as 300, 2, -5, 10; each int converts to an int64_t key.
    for (int64_t key : {300, 2, -5, 10}) ASSERT_TRUE(numbered->put(key, Value(key)));
  }
  EXPECT_EQ(keysOf(*open("numbers")), numbers);
  // count() is 8 here, one past the last position, and reading there gives a null Value rather
  // than failing.
  EXPECT_TRUE(store->valueAt(store->count()).isNull());
}

TEST_P(StoreBothKinds, NumbersAddedEntriesAfterTheHighestEvenAfterReopening) {
  {
    auto store = open();
    int64_t key = -1;
    // In an empty store, the first added entry gets key 0.
    ASSERT_TRUE(store->add(Value("first"), &key));
    EXPECT_EQ(key, 0);
    ASSERT_TRUE(store->put("text key", Value(1)));
    // addAll numbers "second" and "third" 1 and 2, continuing from the highest number; the text
    // key takes no part in the numbering.
    ASSERT_TRUE(store->addAll({Value("second"), Value("third")}));
  }
  auto store = open();
  int64_t key = -1;
  ASSERT_TRUE(store->add(Value("fourth"), &key));
  // After reopening, the next number is 3, the highest numbered key 2 plus one, so the counter is
  // rebuilt from the file rather than starting again at 0.
  EXPECT_EQ(key, 3);
  // Putting 41 directly raises the highest number, so the next added value gets 42, not 4.
  ASSERT_TRUE(store->put(int64_t{41}, Value("jump")));
  ASSERT_TRUE(store->addAll({Value("after jump")}));
  EXPECT_EQ(keysOf(*store),
            (std::vector<StoreKey>{int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{41},
                                   int64_t{42}, std::string("text key")}));
  // Position 5 holds key 42; the text key sorts after every number and sits at position 6.
  EXPECT_EQ(store->valueAt(5), Value("after jump"));
  EXPECT_EQ(store->valueAt(6), Value(1));
}

// Encrypted records are written and read back in the order of their ids,
// which is not the order of their keys; values of very different sizes keep
// their own bytes.
TEST_P(StoreBothKinds, LargeBatchComesBackInKeyOrderAfterReopening) {
  // Multiples of 3 are stored as plain numbers; the others become lists holding up to 699 copies
  // of one letter, so record sizes vary widely.
  auto valueFor = [](int64_t number) {
    if (number % 3 == 0) return Value(number);
    return Value(List{Value(std::string(static_cast<size_t>(number % 700), 'a' + number % 26)),
                      Value(number)});
  };
  constexpr int64_t count = 3000;
  {
    auto store = open();
    ASSERT_TRUE(store->put("text key", Value("last")));
    // -7 sorts before the batch and the text key after it, so they sit at positions 0 and count +
    // 1 around it.
    ASSERT_TRUE(store->put(int64_t{-7}, Value("first")));
    std::vector<Value> batch;
    for (int64_t i = 0; i < count; ++i) batch.push_back(valueFor(i));
    // Although -7 is already stored, the batch gets keys 0 to 2999, as the checks after reopening
    // show; numbering does not start just above a negative highest key.
    ASSERT_TRUE(store->addAll(std::move(batch)));
  }
  auto store = open();
  ASSERT_EQ(store->count(), static_cast<size_t>(count) + 2);
  EXPECT_EQ(store->keyAt(0), StoreKey(int64_t{-7}));
  EXPECT_EQ(store->valueAt(0), Value("first"));
  for (int64_t i = 0; i < count; ++i) {
    // ASSERT stops at the first mismatch instead of reporting thousands of failures.
    ASSERT_EQ(store->keyAt(i + 1), StoreKey(i));
    ASSERT_EQ(store->valueAt(i + 1), valueFor(i)) << i;
  }
  EXPECT_EQ(store->keyAt(count + 1), StoreKey("text key"));
  EXPECT_EQ(store->valueAt(count + 1), Value("last"));
}

TEST_P(StoreBothKinds, OverwritesRemovesAndClearsPersistently) {
  {
    auto store = open();
    ASSERT_TRUE(store->put("keep", Value("old")));
    // The second put overwrites the first, so "keep" counts once.
    ASSERT_TRUE(store->put("keep", Value("new")));
    ASSERT_TRUE(store->put("drop", Value(1)));
    ASSERT_TRUE(store->remove("drop"));
    // Removing a key that was never stored still succeeds.
    ASSERT_TRUE(store->remove("never there"));
    EXPECT_EQ(store->count(), 1u);
    ASSERT_TRUE(store->flush());
  }
  {
    auto store = open();
    EXPECT_EQ(store->get("keep"), Value("new"));
    EXPECT_FALSE(store->contains("drop"));
    EXPECT_EQ(store->count(), 1u);
    // clear must also reach the file; the final reopen finds no entries.
    ASSERT_TRUE(store->clear());
  }
  auto store = open();
  EXPECT_EQ(store->count(), 0u);
  // After close, the write fails and the read gives no value.
  store->close();
  EXPECT_FALSE(store->isOpen());
  EXPECT_FALSE(store->put("late", Value(1)));
  EXPECT_FALSE(store->get("keep").has_value());
}

TEST_P(StoreBothKinds, PutAllOverwritesAndAddsInOneWriteThatSurvivesReopening) {
  {
    auto store = open();
    // The three added entries get keys 0, 1 and 2.
    ASSERT_TRUE(store->addAll(std::vector<Value>{Value("a"), Value("b"), Value("c")}));
    std::vector<std::pair<StoreKey, Value>> writes{{StoreKey(int64_t{2}), Value("C")},
                                                   {StoreKey(int64_t{0}), Value("A")},
                                                   {StoreKey(std::string("neu")), Value(7)}};
    // One call overwrites two numbered keys, given out of key order, and adds one text key, so the
    // count goes from 3 to 4 while "b" at key 1 stays.
    ASSERT_TRUE(store->putAll(writes));
    EXPECT_EQ(store->count(), 4u);
    EXPECT_EQ(store->valueAt(0), Value("A"));
    EXPECT_EQ(store->valueAt(2), Value("C"));
    ASSERT_TRUE(store->flush());
  }
  auto store = open();
  EXPECT_EQ(store->valueAt(0), Value("A"));
  EXPECT_EQ(store->valueAt(1), Value("b"));
  EXPECT_EQ(store->valueAt(2), Value("C"));
  EXPECT_EQ(store->get("neu"), Value(7));
  store->close();
  // putAll on a closed store fails, like put.
  EXPECT_FALSE(store->putAll({{StoreKey(int64_t{0}), Value("x")}}));
}

TEST(Store, RefusesWrongOrMissingKeyAndLeavesTheFileAlone) {
  TempDir dir;
  // The Store returned by openOrFail is a temporary destroyed at the end of each statement, so
  // both files are closed before the cases read them.
  ASSERT_TRUE(openOrFail(dir.path(), "secret", true)->put("k", Value("v")));
  ASSERT_TRUE(openOrFail(dir.path(), "plain", false)->put("k", Value("v")));
  struct Case {
    const char* what;
    const char* name;
    std::optional<SecureBytes> key;
    const char* errorPart;
  };
  // Each case names the part expected in the error message; the file's bytes are read before and
  // after the open to show a refused open writes nothing.
  const std::vector<Case> cases = {
      {"wrong key", "secret", testStoreKey(99), "wrong key"},
      {"no key for an encrypted store", "secret", std::nullopt, "needs its key"},
      {"key for a plain store", "plain", testStoreKey(), "not encrypted"},
      {"key of the wrong size", "secret", SecureBytes(16), "32 bytes"},
  };
  for (const auto& c : cases) {
    const auto path = dir.path() / (std::string(c.name) + ".sqlite");
    const std::string before = readFileBytes(path);
    std::string error;
    EXPECT_FALSE(Store::open(dir.path(), c.name, c.key, &error)) << c.what;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(readFileBytes(path), before) << c.what;
  }
  // The right key still opens the store and finds the value, so the refused opens did no harm.
  EXPECT_EQ(openOrFail(dir.path(), "secret", true)->get("k"), Value("v"));
}

TEST(Store, DamagedFileGivesAnErrorAndStaysUnchanged) {
  TempDir dir;
  std::mt19937 random(42);
  std::string noise(8192, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  // badPages begins with SQLite's 16-byte header string including its terminating zero, so it
  // passes a header check and fails only on the random pages that follow.
  std::string badPages = std::string("SQLite format 3", 16) + noise;

  // A valid database that is not a store.
  const auto foreign = dir.path() / "foreign.sqlite";
  {
    // A real SQLite database with an unrelated table, built with the raw API, so the store must
    // reject a valid file that lacks its own layout.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE other (x); INSERT INTO other VALUES (1);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  writeFileBytes(dir.path() / "noise.sqlite", noise);
  writeFileBytes(dir.path() / "badpages.sqlite", badPages);

  // Each file is tried plain and encrypted; neither attempt may succeed or change the file.
  for (const char* name : {"noise", "badpages", "foreign"}) {
    for (bool encrypted : {false, true}) {
      const auto path = dir.path() / (std::string(name) + ".sqlite");
      const std::string before = readFileBytes(path);
      std::string error;
      auto store = Store::open(
          dir.path(), name, encrypted ? std::optional<SecureBytes>(testStoreKey()) : std::nullopt,
          &error);
      EXPECT_FALSE(store) << name;
      EXPECT_FALSE(error.empty()) << name;
      EXPECT_EQ(readFileBytes(path), before) << name;
    }
  }
}

TEST(Store, RefusesUnusableFoldersAndNamesThatLeaveTheFolder) {
  TempDir dir;
  writeFileBytes(dir.path() / "file", "x");
  // Covers a regular file used as the folder, a path beneath a file, an empty name, names with ..
  // or a slash, and a name with an embedded zero byte, kept in the string by the explicit length
  // 3.
  const std::vector<std::pair<std::filesystem::path, std::string>> cases = {
      {dir.path() / "file", "box"},
      {dir.path() / "file" / "below", "box"},
      {dir.path(), ""},
      {dir.path(), "../box"},
      {dir.path(), "a/b"},
      {dir.path(), ".."},
      {dir.path(), std::string("a\0b", 3)},
  };
  for (const auto& [folder, name] : cases) {
    std::string error;
    EXPECT_FALSE(Store::open(folder, name, std::nullopt, &error)) << folder << " " << name;
    EXPECT_FALSE(error.empty());
  }
  // Confirms that the ../box case created nothing in the parent folder.
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "box.sqlite"));

  // Dots inside a name stay inside the folder.
  auto dotted = openOrFail(dir.path(), "Event-host-..-x-LotCodes", false);
  ASSERT_TRUE(dotted);
  EXPECT_EQ(dotted->path().parent_path(), dir.path());

  // A missing folder is made.
  auto store = openOrFail(dir.path() / "new" / "deeper", "box", false);
  ASSERT_TRUE(store);
  EXPECT_TRUE(std::filesystem::exists(store->path()));
}

TEST(Store, EncryptedFilesHoldNoReadableKeyOrValue) {
  TempDir dir;
  const std::string marker = "MARKER-visible-text-4711";
  // Concatenates the suffixes of the store's files whose raw bytes contain the marker, so an empty
  // result means no file shows it.
  auto scan = [&](const std::string& name) {
    std::string found;
    for (const char* suffix : {".sqlite", ".sqlite-wal", ".sqlite-shm"}) {
      const auto path = dir.path() / (name + suffix);
      if (readFileBytes(path).find(marker) != std::string::npos) found += suffix;
    }
    return found;
  };
  for (bool encrypted : {false, true}) {
    const std::string name = encrypted ? "sealed" : "plain";
    auto store = openOrFail(dir.path(), name, encrypted);
    ASSERT_TRUE(store->put(marker, Value(marker)));
    // The marker appears as a text key, as values, inside a list and as a map key, covering every
    // place a readable copy could show up.
    ASSERT_TRUE(store->put(int64_t{1}, Value(List{Value(marker), Value(Map{{marker, 1}})})));
    ASSERT_TRUE(store->addAll({Value(marker)}));
    // While open, the records sit in the write-ahead log.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / (name + ".sqlite-wal")));
    const std::string whileOpen = scan(name);
    // Scanning both while open and after close covers the files in both states.
    store->close();
    const std::string afterClose = scan(name);
    if (encrypted) {
      EXPECT_EQ(whileOpen, "");
      EXPECT_EQ(afterClose, "");
    } else {
      // The scan itself finds the marker where it is stored in the clear.
      EXPECT_NE(whileOpen + afterClose, "");
    }
  }
  // The encrypted store still reads its marker back after reopening, so the scan found nothing
  // because the data was sealed, not because it was missing.
  EXPECT_EQ(openOrFail(dir.path(), "sealed", true)->get(marker), Value(marker));
}

// Changes the stored records of an encrypted store with plain SQL.
void alterRecords(const std::filesystem::path& path, const std::function<void(sqlite3*)>& change) {
  // ASSERT in a void function returns from it, so change is skipped when the open fails.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  change(db);
  sqlite3_close(db);
}

// Returns each row's id and sealed data as raw bytes, ordered by id so that indexes 0 and 1 name
// the same rows on every read.
std::vector<std::pair<std::string, std::string>> readRecords(sqlite3* db) {
  std::vector<std::pair<std::string, std::string>> rows;
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, data FROM entries ORDER BY id", -1, &stmt, nullptr);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    auto blob = [&](int column) {
      return std::string(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                         sqlite3_column_bytes(stmt, column));
    };
    rows.emplace_back(blob(0), blob(1));
  }
  sqlite3_finalize(stmt);
  return rows;
}

// Replaces the data of an existing row by id; a change count of 1 shows the id matched.
void writeRecord(sqlite3* db, const std::string& id, const std::string& data) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "UPDATE entries SET data = ?1 WHERE id = ?2", -1, &stmt, nullptr);
  sqlite3_bind_blob(stmt, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
  sqlite3_bind_blob(stmt, 2, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_finalize(stmt);
}

TEST(Store, AlteredRecordGivesAnErrorNotGarbage) {
  using Rows = std::vector<std::pair<std::string, std::string>>;
  // Each case damages the stored bytes in a way only authentication can detect: a content byte, a
  // tag byte, swapping data between ids (the id is sealed in as additional data), or truncation.
  const std::vector<std::pair<const char*, std::function<void(sqlite3*, const Rows&)>>> cases = {
      {"flipped ciphertext byte",
       [](sqlite3* db, const Rows& rows) {
         std::string data = rows[0].second;
         data[14] = static_cast<char>(data[14] ^ 0x01);
         writeRecord(db, rows[0].first, data);
       }},
      {"flipped tag byte",
       [](sqlite3* db, const Rows& rows) {
         std::string data = rows[0].second;
         // Records end in the tag, so the last byte belongs to it.
         data.back() = static_cast<char>(data.back() ^ 0x80);
         writeRecord(db, rows[0].first, data);
       }},
      {"records swapped between ids",
       [](sqlite3* db, const Rows& rows) {
         writeRecord(db, rows[0].first, rows[1].second);
         writeRecord(db, rows[1].first, rows[0].second);
       }},
      {"record cut short",
       [](sqlite3* db, const Rows& rows) {
         // The record is cut to its first 20 bytes.
         writeRecord(db, rows[0].first, rows[0].second.substr(0, 20));
       }},
  };
  for (const auto& [what, change] : cases) {
    TempDir dir;
    {
      auto store = openOrFail(dir.path(), "codes", true);
      ASSERT_TRUE(store->addAll({Value("one"), Value("two"), Value("three")}));
    }
    alterRecords(dir.path() / "codes.sqlite", [&](sqlite3* db) {
      const Rows rows = readRecords(db);
      ASSERT_EQ(rows.size(), 3u);
      change(db, rows);
    });
    std::string error;
    // The store checks records when it opens, so damage is reported by open rather than by a later
    // read.
    EXPECT_FALSE(Store::open(dir.path(), "codes", testStoreKey(), &error)) << what;
    EXPECT_NE(error.find("damaged"), std::string::npos) << what << ": " << error;
  }
}

// A record sealed under the right key whose content does not decode: the
// store refuses to open rather than give a wrong key or value.
TEST(Store, SealedRecordWithDamagedContentGivesAnError) {
  // Builds record plaintexts by hand as an encoded key followed by an encoded value, the layout
  // the sound case confirms.
  auto encoded = [](const Value& value) { return store_codec::encodeValue(value); };
  const std::vector<std::pair<const char*, std::string>> cases = {
      // Sound content first: it shows the record below is sealed as the store
      // seals its own.
      {"sound", encoded(Value(int64_t{99})) + encoded(Value("fine"))},
      {"unknown value tag", encoded(Value(int64_t{0})) + "\x09"},
      {"value cut short", encoded(Value(int64_t{0})) + encoded(Value("code")).substr(0, 3)},
      {"bytes after the value",
       encoded(Value(int64_t{0})) + encoded(Value("x")) + std::string(1, '\0')},
      {"no value", encoded(Value(int64_t{0}))},
      {"key neither number nor text", encoded(Value(true)) + encoded(Value("x"))},
  };
  for (const auto& [what, plaintext] : cases) {
    TempDir dir;
    {
      auto store = openOrFail(dir.path(), "codes", true);
      ASSERT_TRUE(store->addAll({Value("one"), Value("two"), Value("three")}));
    }
    // Reads the store's salt from its meta table so the sealer derives the same record key that
    // the store uses.
    alterRecords(dir.path() / "codes.sqlite", [&](sqlite3* db) {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name = 'salt'", -1, &stmt, nullptr);
      ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
      const auto* salt = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, 0));
      RecordSealer sealer;
      ASSERT_TRUE(sealer.init(testStoreKey().span(),
                              std::span<const uint8_t>(salt, sqlite3_column_bytes(stmt, 0))));
      sqlite3_finalize(stmt);
      // Sealed under the id of a new key, so every other record stays sound.
      uint8_t id[RecordSealer::idSize];
      // The id comes from the encoded key 99, which no added entry uses (they hold 0, 1 and 2), so
      // the new row adds a record and replaces nothing.
      ASSERT_TRUE(sealer.recordId(encoded(Value(int64_t{99})), id));
      // The nonce's remaining bytes are zero; the sealed record carries its nonce at the front,
      // where the store reads it.
      const uint8_t nonce[RecordSealer::nonceSize] = {1, 2, 3};
      std::string sealed;
      // The id is passed as additional data, binding the record to its row just as the store binds
      // its own.
      ASSERT_TRUE(sealer.seal(plaintext, id, nonce, sealed));
      sqlite3_prepare_v2(db, "INSERT INTO entries (id, data) VALUES (?1, ?2)", -1, &stmt, nullptr);
      sqlite3_bind_blob(stmt, 1, id, sizeof id, SQLITE_TRANSIENT);
      sqlite3_bind_blob(stmt, 2, sealed.data(), static_cast<int>(sealed.size()), SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
      sqlite3_finalize(stmt);
    });
    std::string error;
    auto store = Store::open(dir.path(), "codes", testStoreKey(), &error);
    if (std::string_view(what) == "sound") {
      ASSERT_TRUE(store) << error;
      // Four records: the three added and key 99 inserted by hand.
      EXPECT_EQ(store->count(), 4u);
      EXPECT_EQ(store->get(int64_t{99}), Value("fine"));
      continue;
    }
    EXPECT_FALSE(store) << what;
    EXPECT_NE(error.find("a record is damaged"), std::string::npos) << what << ": " << error;
    // A record that authenticates but does not decode is reported as damaged, never as altered.
    EXPECT_EQ(error.find("altered"), std::string::npos) << what << ": " << error;
  }
}

TEST(StoreCodec, DamagedEncodingsAreRefused) {
  const std::string whole = store_codec::encodeValue(Value(Map{
      {"list", List{Value("text"), Value(-300), Value(2.5), Value(true), Value()}},
      {"map", Map{{"k", "v"}}},
  }));
  Value value;
  // The whole encoding decodes first, so each failure below comes from length alone.
  ASSERT_TRUE(store_codec::decodeValue(reinterpret_cast<const uint8_t*>(whole.data()), whole.size(),
                                       value));
  // Every shorter prefix is incomplete; one byte more is left over.
  for (size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(
        store_codec::decodeValue(reinterpret_cast<const uint8_t*>(whole.data()), length, value))
        << length;
  }
  // One trailing zero byte after a complete value must be refused as left over.
  const std::string longer = whole + '\0';
  EXPECT_FALSE(store_codec::decodeValue(reinterpret_cast<const uint8_t*>(longer.data()),
                                        longer.size(), value));

  std::vector<std::pair<const char*, std::string>> cases = {
      {"unknown tag", "\x09"},
      {"list count beyond the data", std::string("\x06\xff\xff\xff\xff\x0f", 6)},
      {"text length beyond the data", std::string("\x01\x80\x80\x80\x80\x80\x80\x80\x80\x01", 10)},
      {"endless varint", std::string("\x02") + std::string(11, '\xff')},
  };
  // Builds 300 repetitions of a two-byte pair and one closing byte, the input labelled as nesting
  // too deep.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "\x06\x01";
  deep += '\x00';
  cases.emplace_back("nesting too deep", deep);
  // Each malformed input must be refused rather than read past its end or recursed without limit.
  for (const auto& [what, bytes] : cases) {
    EXPECT_FALSE(store_codec::decodeValue(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          bytes.size(), value))
        << what;
  }
}

}  // namespace
}  // namespace vorlix

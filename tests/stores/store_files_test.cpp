// The files of a store hold keys: they are readable by their owner only,
// whatever the umask, and deleting a store removes every one of them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "objects/storage/store.h"
#include "stores/store_test_util.h"
#include "support/main_loop.h"

namespace vorlix {
namespace {

using test::TempDir;
using test::testStoreKey;
using test::writeFileBytes;

// Returns only the permission bits of path. If stat fails, the failure is recorded in the calling
// test and the zero-initialised mode is returned, which then cannot match 0600.
mode_t modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// umask returns the previous mask, which is kept so the destructor can restore it and later tests
// see the process umask unchanged.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : _old(::umask(mask)) {}
  ~ScopedUmask() { ::umask(_old); }

 private:
  mode_t _old;
};

TEST(StoreFiles, AreReadableByTheirOwnerOnly) {
  // With umask 022 a newly created file gets 0666 & ~022 = 0644, so finding 0600 afterwards shows
  // that the store narrows its files itself.
  ScopedUmask lax(022);
  TempDir dir;
  for (bool encrypted : {false, true}) {
    SCOPED_TRACE(encrypted ? "encrypted" : "plain");
    const std::string name = encrypted ? "sealed" : "plain";
    std::string error;
    auto store =
        Store::open(dir.path(), name,
                    encrypted ? std::optional<SecureBytes>(testStoreKey()) : std::nullopt, &error);
    ASSERT_NE(store, nullptr) << error;
    // The put ensures the -wal and -shm files exist before their modes are checked.
    ASSERT_TRUE(store->put(StoreKey(std::string("k")), Value("v")));
    const std::string path = store->path().string();
    for (const char* suffix : {"", "-wal", "-shm"}) {
      ASSERT_TRUE(std::filesystem::exists(path + suffix)) << suffix;
      EXPECT_EQ(modeOf(path + suffix), 0600u) << suffix;
    }
  }
}

TEST(StoreFiles, StoreOfAnEarlierVersionIsNarrowedWhenOpened) {
  TempDir dir;
  std::string error;
  auto store = Store::open(dir.path(), "old", std::nullopt, &error);
  ASSERT_NE(store, nullptr) << error;
  // The store is closed before chmod, so the reopen has to bring an existing 0644 file back to
  // 0600.
  store.reset();
  const auto path = dir.path() / "old.sqlite";
  ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  store = Store::open(dir.path(), "old", std::nullopt, &error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(modeOf(path), 0600u);
}

TEST(StoreFiles, DeleteFilesRemovesTheStoreAndItsLogs) {
  TempDir dir;
  std::string error;
  auto store = Store::open(dir.path(), "gone", testStoreKey(), &error);
  ASSERT_NE(store, nullptr) << error;
  ASSERT_TRUE(store->put(StoreKey(int64_t{1}), Value("x")));
  const std::string path = store->path().string();
  store.reset();
  // A stray -journal file is written by hand so that deleteFiles must remove it along with the
  // store's own files.
  writeFileBytes(path + "-journal", "left over");
  // A second store in the same folder stays open; deleting "gone" must leave its file alone.
  auto other = Store::open(dir.path(), "other", std::nullopt, &error);
  ASSERT_NE(other, nullptr) << error;

  ASSERT_TRUE(Store::deleteFiles(dir.path(), "gone"));
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    EXPECT_FALSE(std::filesystem::exists(path + suffix)) << suffix;
  }
  EXPECT_TRUE(std::filesystem::exists(other->path()));
  EXPECT_TRUE(Store::deleteFiles(dir.path(), "never-made")) << "nothing to delete is no error";
  EXPECT_FALSE(Store::deleteFiles(dir.path(), "../other")) << "names never leave the folder";
}

}  // namespace
}  // namespace vorlix

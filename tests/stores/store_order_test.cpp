// Numbered records come out in key order whether their keys form a run
// (placed in one pass) or not (sorted), and no record is lost or doubled.

#include "objects/storage/store_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace vorlix {
namespace {

using store_order::NumberedRecord;

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

std::vector<int64_t> runFrom(int64_t first, size_t count) {
  std::vector<int64_t> keys;
  for (size_t i = 0; i < count; ++i) keys.push_back(first + static_cast<int64_t>(i));
  return keys;
}

TEST(StoreOrder, NumberedRecordsComeOutInKeyOrder) {
  struct Case {
    const char* name;
    std::vector<int64_t> keys;
  };
  const Case cases[] = {
      {"none", {}},
      {"one", {42}},
      {"run from 0", runFrom(0, 5000)},
      {"run from a negative number", runFrom(-2500, 5000)},
      {"run at the lowest numbers", runFrom(kMin, 3)},
      {"run at the highest numbers", runFrom(kMax - 2, 3)},
      {"lowest and highest number", {kMax, kMin}},
      {"a gap", {0, 1, 3, 4}},
      {"a number twice, spanning as many as there are", {0, 1, 1, 3}},
      {"a number twice in a run", {2, 0, 1, 2}},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int64_t> shuffled = c.keys;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<NumberedRecord> records;
    // The offset names the record, so a lost or doubled one shows.
    for (size_t i = 0; i < shuffled.size(); ++i) records.push_back({shuffled[i], i, 1});
    store_order::sortByKey(records);

    std::vector<int64_t> expected = c.keys;
    std::sort(expected.begin(), expected.end());
    std::vector<int64_t> keys;
    std::vector<size_t> offsets;
    for (const NumberedRecord& record : records) {
      keys.push_back(record.key);
      offsets.push_back(record.offset);
      EXPECT_EQ(record.key, shuffled[record.offset]);
    }
    EXPECT_EQ(keys, expected);
    std::sort(offsets.begin(), offsets.end());
    EXPECT_TRUE(std::adjacent_find(offsets.begin(), offsets.end()) == offsets.end());
    EXPECT_EQ(offsets.size(), c.keys.size());
  }
}

}  // namespace
}  // namespace vorlix

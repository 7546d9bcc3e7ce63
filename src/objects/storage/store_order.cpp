#include "objects/storage/store_order.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vorlix::store_order {

namespace {

template <typename Record>
void sortRecords(std::vector<Record>& records) {
  auto byKey = [](const Record& a, const Record& b) { return a.key < b.key; };
  if (!std::is_sorted(records.begin(), records.end(), byKey)) {
    std::sort(records.begin(), records.end(), byKey);
  }
}

// Puts records whose keys are the numbers from the lowest on without a gap,
// as appended entries are, each straight at its place: one pass instead of a
// sort, and one whose writes do not wait for each other. False, with the
// records untouched, when the keys are not such a run (a gap or a number
// twice).
bool placeRun(std::vector<NumberedRecord>& records) {
  if (records.empty()) return true;
  const auto [lowest, highest] = std::minmax_element(
      records.begin(), records.end(),
      [](const NumberedRecord& a, const NumberedRecord& b) { return a.key < b.key; });
  const int64_t first = lowest->key;
  const uint64_t span = static_cast<uint64_t>(highest->key) - static_cast<uint64_t>(first);
  if (span != records.size() - 1) return false;
  std::vector<NumberedRecord> placed(records.size());
  std::vector<uint8_t> taken(records.size(), 0);
  for (const NumberedRecord& record : records) {
    const auto place =
        static_cast<size_t>(static_cast<uint64_t>(record.key) - static_cast<uint64_t>(first));
    if (taken[place]) return false;
    taken[place] = 1;
    placed[place] = record;
  }
  records.swap(placed);
  return true;
}

}  // namespace

void sortByKey(std::vector<NumberedRecord>& records) {
  if (!placeRun(records)) sortRecords(records);
}

void sortByKey(std::vector<TextRecord>& records) { sortRecords(records); }

std::vector<size_t> byId(std::span<const uint8_t> ids, size_t idSize) {
  const size_t count = idSize == 0 ? 0 : ids.size() / idSize;
  const uint8_t* base = ids.data();
  // Sorted on the first eight bytes read as a big-endian number, which is
  // the byte order; the rare equal prefixes fall back to the whole id.
  std::vector<std::pair<uint64_t, size_t>> prefixes(count);
  for (size_t i = 0; i < count; ++i) {
    uint64_t prefix = 0;
    for (size_t b = 0; b < 8; ++b) {
      prefix = (prefix << 8) | (b < idSize ? base[i * idSize + b] : 0);
    }
    prefixes[i] = {prefix, i};
  }
  std::sort(prefixes.begin(), prefixes.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return std::memcmp(base + a.second * idSize, base + b.second * idSize, idSize) < 0;
  });
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = prefixes[i].second;
  return order;
}

}  // namespace vorlix::store_order

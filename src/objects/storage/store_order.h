#pragma once
// Orders in which a store handles many records at once.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorlix::store_order {

// A record read from the file whose value is still encoded: its bytes lie at
// offset in the buffer the records were read into.
template <typename Key>
struct PendingRecord {
  Key key;
  size_t offset = 0;
  size_t size = 0;
};
using NumberedRecord = PendingRecord<int64_t>;
using TextRecord = PendingRecord<std::string>;

// Puts records in the order of their keys (numbers by value, texts byte by
// byte); records that are in order already, as a plain store reads them,
// stay untouched. Numbers without a gap, as appended entries have, are
// placed in one pass.
void sortByKey(std::vector<NumberedRecord>& records);
void sortByKey(std::vector<TextRecord>& records);

// Positions of record ids (idSize bytes each, one after the other) in
// ascending byte order. SQLite inserts ascending keys into its B-tree far
// faster than scattered ones.
std::vector<size_t> byId(std::span<const uint8_t> ids, size_t idSize);

}  // namespace vorlix::store_order

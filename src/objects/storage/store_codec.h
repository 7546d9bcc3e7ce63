#pragma once
// The compact binary form in which a store keeps its values. Every value
// starts with a one-byte tag:
//   0 null | 1 text: varint length, bytes | 2 integer: zig-zag varint |
//   3 decimal: 8 bytes IEEE 754, little-endian | 4 false | 5 true |
//   6 list: varint count, values | 7 map: varint count, (varint length, key bytes, value)...
// Maps keep their key order; integers and decimals stay apart; decimals keep
// their exact bits.

#include <cstdint>
#include <string>
#include <variant>

#include "utils/value.h"

namespace vorlix::store_codec {

void appendValue(const Value& value, std::string& out);
std::string encodeValue(const Value& value);

// Reads one value at pos and moves pos past it. False for damaged input
// (truncated, unknown tag, counts beyond the data, nesting deeper than 200).
bool readValue(const uint8_t* data, size_t size, size_t& pos, Value& out);
// Reads a record key at pos, which is an integer or a text value (a
// StoreKey); false for anything else.
bool readKey(const uint8_t* data, size_t size, size_t& pos,
             std::variant<int64_t, std::string>& key);
// Reads exactly one value that fills the whole buffer.
bool decodeValue(const uint8_t* data, size_t size, Value& out);

}  // namespace vorlix::store_codec

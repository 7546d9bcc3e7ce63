/*
 * Implements the ordered map behind Value and the plain text forms of values. Map keeps its
 * entries in a vector in insertion order, and lookups scan that vector until it holds more than
 * kIndexFrom entries. After that, an Index from key to position is built; append keeps it in step
 * and erase rebuilds it. set and operator[] both go through find before append, so each key
 * appears only once.
 */
#include "utils/value.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace vorlix {

namespace {

// Maps up to this size are scanned; larger ones keep an index.
constexpr size_t kIndexFrom = 16;
// Marks an absent key in position's result.
constexpr size_t kMissing = static_cast<size_t>(-1);

// A transparent hash, together with equal_to<> below, lets the index be searched with a
// string_view without building a std::string.
struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};

}  // namespace

struct Map::Index {
  std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>> positions;
};

Map::Map() = default;
// Copies get their own index, as a unique_ptr cannot be shared.
Map::Map(const Map& other) : _entries(other._entries) {
  if (other._index) _index = std::make_unique<Index>(*other._index);
}
Map::Map(Map&& other) noexcept = default;
Map& Map::operator=(const Map& other) {
  if (this != &other) {
    _entries = other._entries;
    _index = other._index ? std::make_unique<Index>(*other._index) : nullptr;
  }
  return *this;
}
Map& Map::operator=(Map&& other) noexcept = default;
Map::~Map() = default;

Map::Map(std::initializer_list<MapEntry> entries) {
  for (const auto& entry : entries) set(entry.key, entry.value);
}

// Uses the index when there is one and a linear scan otherwise; either way the result is the
// matching entry's position.
size_t Map::position(std::string_view key) const {
  if (_index) {
    auto found = _index->positions.find(key);
    return found == _index->positions.end() ? kMissing : found->second;
  }
  for (size_t i = 0; i < _entries.size(); ++i) {
    if (_entries[i].key == key) return i;
  }
  return kMissing;
}

Value& Map::append(std::string_view key, Value value) {
  _entries.push_back(MapEntry{std::string(key), std::move(value)});
  // Appending the 17th entry (17 > 16) builds the index over all entries; later appends add only
  // their own position.
  if (_index) {
    _index->positions.emplace(_entries.back().key, _entries.size() - 1);
  } else if (_entries.size() > kIndexFrom) {
    reindex();
  }
  return _entries.back().value;
}

void Map::reindex() {
  if (_entries.size() <= kIndexFrom) {
    _index.reset();
    return;
  }
  _index = std::make_unique<Index>();
  _index->positions.reserve(_entries.size());
  for (size_t i = 0; i < _entries.size(); ++i) _index->positions.emplace(_entries[i].key, i);
}

const Value* Map::find(std::string_view key) const {
  size_t i = position(key);
  return i == kMissing ? nullptr : &_entries[i].value;
}

Value* Map::find(std::string_view key) {
  size_t i = position(key);
  return i == kMissing ? nullptr : &_entries[i].value;
}

const Value& Map::get(std::string_view key) const {
  // One static null is shared by every call, so the returned reference stays valid after the call.
  static const Value null;
  const Value* found = find(key);
  return found ? *found : null;
}

void Map::set(std::string_view key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  append(key, std::move(value));
}

Value& Map::operator[](std::string_view key) {
  if (Value* existing = find(key)) return *existing;
  return append(key, Value());
}

bool Map::erase(std::string_view key) {
  size_t i = position(key);
  if (i == kMissing) return false;
  _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(i));
  // Erasing shifts every later position down by one, so the index is rebuilt; at 16 entries or
  // fewer it is dropped and scanning resumes.
  if (_index) reindex();
  return true;
}

std::vector<MapEntry>::const_iterator Map::begin() const { return _entries.begin(); }
std::vector<MapEntry>::const_iterator Map::end() const { return _entries.end(); }
std::vector<MapEntry>::iterator Map::begin() { return _entries.begin(); }
std::vector<MapEntry>::iterator Map::end() { return _entries.end(); }

// Compares entries in order, so the same entries in another order are unequal.
bool Map::operator==(const Map& other) const { return _entries == other._entries; }

std::string formatDecimal(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  // to_chars gives "100" for 100.0, which becomes "100.0"; "0.25" and "1e+20" already show a
  // fraction or exponent and stay as they are.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

std::string Value::toText() const {
  switch (type()) {
    case Type::Null:
      return "null";
    case Type::String:
      return asString();
    case Type::Int:
      return std::to_string(asInt());
    case Type::Double:
      return formatDecimal(asDouble());
    case Type::Bool:
      return asBool() ? "true" : "false";
    case Type::List: {
      std::string text = "[";
      // Items are written recursively and separated by ", "; texts inside are not quoted, so a
      // list holding "a, b" prints as [a, b].
      for (size_t i = 0; i < asList().size(); ++i) {
        if (i) text += ", ";
        text += asList()[i].toText();
      }
      return text + "]";
    }
    case Type::Map: {
      std::string text = "{";
      bool first = true;
      for (const auto& entry : asMap()) {
        if (!first) text += ", ";
        first = false;
        text += entry.key + ": " + entry.value.toText();
      }
      return text + "}";
    }
  }
  return {};
}

}  // namespace vorlix

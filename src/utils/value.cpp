#include "utils/value.h"

#include <charconv>
#include <cmath>

namespace vorlix {

Map::Map(std::initializer_list<MapEntry> entries) {
  for (const auto& entry : entries) set(entry.key, entry.value);
}

const Value* Map::find(std::string_view key) const {
  for (const auto& entry : _entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

Value* Map::find(std::string_view key) {
  for (auto& entry : _entries) {
    if (entry.key == key) return &entry.value;
  }
  return nullptr;
}

const Value& Map::get(std::string_view key) const {
  static const Value null;
  const Value* found = find(key);
  return found ? *found : null;
}

void Map::set(std::string_view key, Value value) {
  if (Value* existing = find(key)) {
    *existing = std::move(value);
    return;
  }
  _entries.push_back(MapEntry{std::string(key), std::move(value)});
}

Value& Map::operator[](std::string_view key) {
  if (Value* existing = find(key)) return *existing;
  _entries.push_back(MapEntry{std::string(key), Value()});
  return _entries.back().value;
}

bool Map::erase(std::string_view key) {
  for (auto it = _entries.begin(); it != _entries.end(); ++it) {
    if (it->key == key) {
      _entries.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<MapEntry>::const_iterator Map::begin() const { return _entries.begin(); }
std::vector<MapEntry>::const_iterator Map::end() const { return _entries.end(); }
std::vector<MapEntry>::iterator Map::begin() { return _entries.begin(); }
std::vector<MapEntry>::iterator Map::end() { return _entries.end(); }

bool Map::operator==(const Map& other) const { return _entries == other._entries; }

std::string formatDecimal(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  std::string text(buffer, ec == std::errc() ? end : buffer);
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

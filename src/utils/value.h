#pragma once
// The message-map value: what YAML texts, server answers and stored records
// become. A map keeps its keys in insertion order, which is the order of the
// lines when it is written as YAML.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vorlix {

class Value;
struct MapEntry;
using List = std::vector<Value>;

class Map {
 public:
  Map();
  Map(std::initializer_list<MapEntry> entries);
  Map(const Map& other);
  Map(Map&& other) noexcept;
  Map& operator=(const Map& other);
  Map& operator=(Map&& other) noexcept;
  ~Map();

  [[nodiscard]] bool contains(std::string_view key) const { return find(key) != nullptr; }
  [[nodiscard]] const Value* find(std::string_view key) const;
  [[nodiscard]] Value* find(std::string_view key);
  // The value under key, or a shared null value when the key is missing.
  [[nodiscard]] const Value& get(std::string_view key) const;
  // Sets key to value; a key already present keeps its place, a new one goes last.
  void set(std::string_view key, Value value);
  // The value under key, inserted last as null when missing.
  Value& operator[](std::string_view key);
  bool erase(std::string_view key);

  [[nodiscard]] size_t size() const;
  [[nodiscard]] bool empty() const;
  // Entries in insertion order. Values may be changed through the mutable
  // iterators, keys may not (a large map finds its keys through an index).
  [[nodiscard]] std::vector<MapEntry>::const_iterator begin() const;
  [[nodiscard]] std::vector<MapEntry>::const_iterator end() const;
  [[nodiscard]] std::vector<MapEntry>::iterator begin();
  [[nodiscard]] std::vector<MapEntry>::iterator end();

  bool operator==(const Map& other) const;

 private:
  struct Index;
  std::vector<MapEntry> _entries;
  // Positions by key once the map has grown past a few entries, so that
  // large maps (server answers) find a key without a scan.
  std::unique_ptr<Index> _index;

  [[nodiscard]] size_t position(std::string_view key) const;
  Value& append(std::string_view key, Value value);
  void reindex();
};

class Value {
 public:
  enum class Type { Null, String, Int, Double, Bool, List, Map };
  using Variant = std::variant<std::nullptr_t, std::string, int64_t, double, bool, List, Map>;

  Value() : _v(nullptr) {}
  Value(std::nullptr_t) : _v(nullptr) {}
  Value(const char* text) : _v(std::string(text)) {}
  Value(std::string text) : _v(std::move(text)) {}
  Value(std::string_view text) : _v(std::string(text)) {}
  Value(int number) : _v(static_cast<int64_t>(number)) {}
  Value(long number) : _v(static_cast<int64_t>(number)) {}
  Value(long long number) : _v(static_cast<int64_t>(number)) {}
  Value(unsigned number) : _v(static_cast<int64_t>(number)) {}
  Value(double number) : _v(number) {}
  Value(bool flag) : _v(flag) {}
  Value(List list) : _v(std::move(list)) {}
  Value(Map map) : _v(std::move(map)) {}

  [[nodiscard]] Type type() const { return static_cast<Type>(_v.index()); }
  [[nodiscard]] bool isNull() const { return type() == Type::Null; }
  [[nodiscard]] bool isString() const { return type() == Type::String; }
  [[nodiscard]] bool isInt() const { return type() == Type::Int; }
  [[nodiscard]] bool isDouble() const { return type() == Type::Double; }
  [[nodiscard]] bool isBool() const { return type() == Type::Bool; }
  [[nodiscard]] bool isList() const { return type() == Type::List; }
  [[nodiscard]] bool isMap() const { return type() == Type::Map; }

  // Typed access; each throws std::bad_variant_access on another type.
  [[nodiscard]] const std::string& asString() const { return std::get<std::string>(_v); }
  [[nodiscard]] int64_t asInt() const { return std::get<int64_t>(_v); }
  [[nodiscard]] double asDouble() const { return std::get<double>(_v); }
  [[nodiscard]] bool asBool() const { return std::get<bool>(_v); }
  [[nodiscard]] const List& asList() const { return std::get<List>(_v); }
  [[nodiscard]] List& asList() { return std::get<List>(_v); }
  [[nodiscard]] const Map& asMap() const { return std::get<Map>(_v); }
  [[nodiscard]] Map& asMap() { return std::get<Map>(_v); }

  // Pointer access: null when the value is of another type.
  [[nodiscard]] const std::string* string() const { return std::get_if<std::string>(&_v); }
  [[nodiscard]] const List* list() const { return std::get_if<List>(&_v); }
  [[nodiscard]] const Map* map() const { return std::get_if<Map>(&_v); }
  [[nodiscard]] Map* map() { return std::get_if<Map>(&_v); }

  // Plain text form: texts as they are, numbers and booleans in their usual
  // form ("1.0", "true"), "null" for null; lists and maps in a short debug form.
  [[nodiscard]] std::string toText() const;

  [[nodiscard]] const Variant& variant() const { return _v; }
  bool operator==(const Value& other) const { return _v == other._v; }

 private:
  Variant _v;
};

struct MapEntry {
  std::string key;
  Value value;
  bool operator==(const MapEntry& other) const = default;
};

// Defined once MapEntry is complete: clang instantiates them where declared.
inline size_t Map::size() const { return _entries.size(); }
inline bool Map::empty() const { return _entries.empty(); }

// Text form of a decimal number as the YAML writer and toText use it:
// shortest round-trip digits, always with a fraction ("1.0", "0.25", "1e+20").
std::string formatDecimal(double number);

}  // namespace vorlix

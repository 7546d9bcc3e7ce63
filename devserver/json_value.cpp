/*
 * Converts recursively between Value trees and nlohmann ordered_json, keeping key order, and wraps
 * both directions with text dump and parse.
 */
#include "json_value.h"

namespace vorlix::devserver {

nlohmann::ordered_json toJson(const Value& value) {
  switch (value.type()) {
    case Value::Type::Null:
      return nullptr;
    case Value::Type::String:
      return value.asString();
    case Value::Type::Int:
      return value.asInt();
    case Value::Type::Double:
      return value.asDouble();
    case Value::Type::Bool:
      return value.asBool();
    case Value::Type::List: {
      auto list = nlohmann::ordered_json::array();
      for (const auto& item : value.asList()) list.push_back(toJson(item));
      return list;
    }
    case Value::Type::Map: {
      auto object = nlohmann::ordered_json::object();
      for (const auto& entry : value.asMap()) object[entry.key] = toJson(entry.value);
      return object;
    }
  }
  return nullptr;
}

Value fromJson(const nlohmann::ordered_json& json) {
  if (json.is_string()) return Value(json.get<std::string>());
  if (json.is_boolean()) return Value(json.get<bool>());
  // Integers are tested before other numbers, so 3 stays an Int and only values such as 3.5 become
  // Double.
  if (json.is_number_integer()) return Value(static_cast<long long>(json.get<int64_t>()));
  if (json.is_number()) return Value(json.get<double>());
  if (json.is_array()) {
    List list;
    for (const auto& item : json) list.push_back(fromJson(item));
    return Value(std::move(list));
  }
  if (json.is_object()) {
    Map map;
    // Members are added in parsed order, which ordered_json keeps.
    for (const auto& [key, item] : json.items()) map.set(key, fromJson(item));
    return Value(std::move(map));
  }
  // JSON null and any other kind become a Null Value.
  return Value();
}

std::string toJsonText(const Value& value) { return toJson(value).dump(); }

Value fromJsonText(std::string_view text) {
  // Parsing with exceptions off yields a discarded value on bad text; it becomes Null here, so the
  // text "null" and unparsable text give the same result.
  auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (json.is_discarded()) return Value();
  return fromJson(json);
}

}  // namespace vorlix::devserver

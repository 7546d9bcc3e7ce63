#pragma once
// Message-map values to and from JSON text, for the records the database
// keeps as JSON (rules, options, ballots, results) and for the JSON services.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "utils/value.h"

namespace vorlix::devserver {

nlohmann::ordered_json toJson(const Value& value);
Value fromJson(const nlohmann::ordered_json& json);

std::string toJsonText(const Value& value);
// Null for text that is not JSON.
Value fromJsonText(std::string_view text);

}  // namespace vorlix::devserver

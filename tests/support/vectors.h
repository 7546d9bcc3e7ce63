#pragma once
// Reads the format vectors made by an independent implementation, and the
// known-answer data files under tests/data.

#include <nlohmann/json.hpp>
#include <string>

#include "utils/crypt/bytes.h"
#include "utils/value.h"

namespace vorlix::test {

nlohmann::json loadVector(const std::string& fileName);
std::string readVectorText(const std::string& fileName);
std::string readDataFile(const std::string& fileName);
Bytes hexBytes(const std::string& hex);
// A JSON value as a message-map value, keeping key order; numbers written
// with a fraction become decimals.
Value jsonToValue(const nlohmann::ordered_json& json);
nlohmann::ordered_json loadOrderedVector(const std::string& fileName);

}  // namespace vorlix::test

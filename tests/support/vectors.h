#pragma once
// Reads the format vectors made by an independent implementation, and the
// known-answer data files under tests/data.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "objects/account.h"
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
// An account with the key pairs of "alice", "bob" or "server" in keys.json.
Account vectorAccount(const std::string& who, std::optional<std::string> userId);

}  // namespace vorlix::test

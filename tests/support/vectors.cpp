/*
 * Finds test input files under two directories fixed at build time, reads them whole, and turns
 * their content into JSON, bytes, message-map values or accounts. loadVector and loadOrderedVector
 * differ only in whether object keys keep file order; jsonToValue takes the ordered form so maps
 * are rebuilt in that order. vectorAccount combines these: it reads the seeds for one name from
 * keys.json and derives both key pairs.
 */
#include "support/vectors.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "utils/crypt/my_ec_crypt.h"

namespace vorlix::test {
namespace {

// Binary mode keeps bytes unchanged; a missing or unreadable file throws with its path instead of
// giving an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

std::string readVectorText(const std::string& fileName) {
  return readFile(std::string(VORLIX_VECTORS_DIR) + "/" + fileName);
}

std::string readDataFile(const std::string& fileName) {
  return readFile(std::string(VORLIX_TEST_DATA_DIR) + "/" + fileName);
}

nlohmann::json loadVector(const std::string& fileName) {
  return nlohmann::json::parse(readVectorText(fileName));
}

nlohmann::ordered_json loadOrderedVector(const std::string& fileName) {
  return nlohmann::ordered_json::parse(readVectorText(fileName));
}

// Any text fromHex rejects throws, quoting the input.
Bytes hexBytes(const std::string& hex) {
  Bytes out;
  if (!fromHex(hex, out)) throw std::runtime_error("not hex: " + hex);
  return out;
}

// Recurses through arrays and objects. Integers of either sign become int64_t values, while a
// number written as 1.0 is number_float and becomes a double. Object entries are set in iteration
// order, which for ordered_json is file order; any other JSON type throws.
Value jsonToValue(const nlohmann::ordered_json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::null:
      return Value();
    case nlohmann::json::value_t::boolean:
      return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return Value(json.get<int64_t>());
    case nlohmann::json::value_t::number_float:
      return Value(json.get<double>());
    case nlohmann::json::value_t::string:
      return Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
      List list;
      for (const auto& item : json) list.push_back(jsonToValue(item));
      return Value(std::move(list));
    }
    case nlohmann::json::value_t::object: {
      Map map;
      for (const auto& [key, item] : json.items()) map.set(key, jsonToValue(item));
      return Value(std::move(map));
    }
    default:
      throw std::runtime_error("unsupported JSON value");
  }
}

// at() throws for a name missing from keys.json or a missing seed field; userId is stored as
// given, possibly empty.
Account vectorAccount(const std::string& who, std::optional<std::string> userId) {
  auto keys = loadVector("keys.json").at(who);
  Account account;
  account.userId = std::move(userId);
  account.keyPairX =
      MyEcCrypt::createKeyPairXFromSeed(hexBytes(keys.at("x25519_seed_hex").get<std::string>()));
  account.keyPairEd =
      MyEcCrypt::createKeyPairEdFromSeed(hexBytes(keys.at("ed25519_seed_hex").get<std::string>()));
  return account;
}

}  // namespace vorlix::test

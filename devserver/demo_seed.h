#pragma once
// Demo data: a group with events that offer participation codes, user ids
// with TAN, and both; votings of every type in every status, some counted;
// an administrator; people for the key manager and members with keys. Made
// once per data folder; what a person needs to try it (ids, verification
// codes, participation codes, TANs, logins) is kept in "demo.json" there.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "request.h"

namespace vorlix::devserver {

nlohmann::ordered_json seedDemo(ServerContext& ctx, const std::filesystem::path& dataDir);
std::string describeDemo(const nlohmann::ordered_json& demo, const std::string& endpoint);

}  // namespace vorlix::devserver

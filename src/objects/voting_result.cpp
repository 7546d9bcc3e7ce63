#include "objects/voting_result.h"

#include <algorithm>
#include <charconv>

#include "objects/record_reader.h"
#include "objects/vote.h"

namespace vorlix {
namespace {

std::string lastPart(const std::string& key) {
  const size_t colon = key.rfind(':');
  return colon == std::string::npos ? key : key.substr(colon + 1);
}

int64_t voteValue(const std::string& key) {
  const std::string part = lastPart(key);
  const char* begin = part.data();
  const char* end = begin + part.size();
  if (begin != end && *begin == '+') ++begin;
  int64_t value = 0;
  auto [stop, ec] = std::from_chars(begin, end, value);
  if (begin == end || ec != std::errc() || stop != end) {
    throw RecordError("vote key \"" + key + "\" is not an integer");
  }
  return value;
}

}  // namespace

VotingResult VotingResult::parse(const Value& value) {
  const Map& map = record::asMap(value, "voting_result");
  VotingResult result;
  result.participants = record::integer(map, "participants", 0);
  result.invalid = record::integer(map, "invalid", 0);
  const Map* options = map.get("options").map();
  if (!options) return result;
  for (const auto& [optionKey, votes] : *options) {
    // Two keys naming the same option ("17" and "option:17") add up.
    auto& list = result.options[lastPart(optionKey)];
    if (votes.isNull()) continue;
    for (const auto& [voteKey, count] : record::asMap(votes, optionKey)) {
      if (!count.isInt()) throw RecordError("count of \"" + optionKey + "\" is not an integer");
      list.push_back(VoteResult{voteValue(voteKey), count.asInt()});
    }
  }
  return result;
}

std::optional<VotingResult> VotingResult::fromMap(const Value& map, std::string* error) {
  return record::readOrNone([&] { return parse(map); }, "VotingResult", error);
}

int64_t VotingResult::votingsCount(const std::string& optionId) const {
  auto it = options.find(optionId);
  if (it == options.end()) return 0;
  int64_t sum = 0;
  for (const auto& entry : it->second) sum += entry.count;
  return sum;
}

int64_t VotingResult::valueByVote(const std::string& optionId, int64_t vote) const {
  auto it = options.find(optionId);
  if (it == options.end()) return 0;
  for (const auto& entry : it->second) {
    if (entry.vote == vote) return entry.count;
  }
  return 0;
}

int64_t VotingResult::highestConsensusCount(const std::string& optionId) const {
  auto it = options.find(optionId);
  if (it == options.end()) return 0;
  int64_t highest = 0;
  for (const auto& entry : it->second) highest = std::max(highest, entry.count);
  return highest;
}

std::optional<double> VotingResult::resistance(const std::string& optionId) const {
  auto it = options.find(optionId);
  if (it == options.end()) return 0.0;
  double weighted = 0;
  int64_t counted = 0;
  for (const auto& entry : it->second) {
    if (entry.vote == Vote::kAbstention) continue;
    weighted += static_cast<double>(entry.vote) * static_cast<double>(entry.count);
    counted += entry.count;
  }
  if (counted == 0) return std::nullopt;
  return weighted / static_cast<double>(counted);
}

int64_t VotingResult::highestOptionCount() const {
  int64_t highest = 0;
  for (const auto& [id, votes] : options) {
    if (!votes.empty()) highest = std::max(highest, votes.front().count);
  }
  return highest;
}

}  // namespace vorlix

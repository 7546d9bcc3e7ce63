/*
 * Reads a voting result from a server map and computes the figures shown for each option. parse
 * folds prefixed option and vote keys onto their last part and merges counts that land on the same
 * option and vote value. The figure methods sum an option's counts through sumsOf, whose checked
 * additions and products give none for any sum that does not fit. Because figuresFit, votingsCount
 * and resistance all use sumsOf, they agree on which option figures are usable.
 */
#include "objects/voting_result.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "objects/record_reader.h"
#include "objects/vote.h"

namespace vorlix {
namespace {

// "option:17" gives "17", a key without ":" is returned whole, and a key ending in ":" gives the
// empty text.
std::string lastPart(const std::string& key) {
  const size_t colon = key.rfind(':');
  return colon == std::string::npos ? key : key.substr(colon + 1);
}

int64_t voteValue(const std::string& key) {
  const std::string part = lastPart(key);
  const char* begin = part.data();
  const char* end = begin + part.size();
  // from_chars accepts a leading "-" but not "+", so "+" is skipped here: "vote:+2" reads 2, while
  // "vote:" and "vote:+" are rejected as empty.
  if (begin != end && *begin == '+') ++begin;
  int64_t value = 0;
  auto [stop, ec] = std::from_chars(begin, end, value);
  // stop != end rejects trailing text such as "3x"; a number outside int64_t sets ec and is
  // rejected as well.
  if (begin == end || ec != std::errc() || stop != end) {
    throw RecordError("vote key \"" + key + "\" is not an integer");
  }
  return value;
}

// The sums of one option's figures, each none when it would overflow.
struct OptionSums {
  std::optional<int64_t> total;     // all counts
  std::optional<int64_t> counted;   // counts without abstentions
  std::optional<int64_t> weighted;  // value × count without abstentions
};

// Once a sum is none it stays none, so a single overflow anywhere in the loop makes that whole
// figure unusable.
std::optional<int64_t> plus(std::optional<int64_t> sum, int64_t add) {
  int64_t result = 0;
  if (!sum || __builtin_add_overflow(*sum, add, &result)) return std::nullopt;
  return result;
}

OptionSums sumsOf(const std::vector<VoteResult>& votes) {
  OptionSums sums{0, 0, 0};
  for (const VoteResult& entry : votes) {
    sums.total = plus(sums.total, entry.count);
    // Abstentions add only to total: counts of 3 for vote 2 and 4 for the abstention give total 7,
    // counted 3 and weighted 6.
    if (entry.vote == Vote::kAbstention) continue;
    sums.counted = plus(sums.counted, entry.count);
    int64_t product = 0;
    sums.weighted = __builtin_mul_overflow(entry.vote, entry.count, &product)
                        ? std::nullopt
                        : plus(sums.weighted, product);
  }
  return sums;
}

}  // namespace

VotingResult VotingResult::parse(const Value& value) {
  const Map& map = record::asMap(value, "voting_result");
  VotingResult result;
  result.participants = record::integer(map, "participants", 0);
  result.invalid = record::integer(map, "invalid", 0);
  const Map* options = map.get("options").map();
  // Without an "options" map the result keeps only participants and invalid.
  if (!options) return result;
  // Where each option's vote values are in its list.
  std::map<std::string, std::unordered_map<int64_t, size_t>> positions;
  for (const auto& [optionKey, votes] : *options) {
    // Keys naming the same option ("17" and "option:17") or the same vote
    // value add up, so that every figure reads one count per value.
    const std::string optionId = lastPart(optionKey);
    // The option's entry is created before the null check, so an option sent as null still
    // appears, with an empty list.
    auto& list = result.options[optionId];
    auto& position = positions[optionId];
    if (votes.isNull()) continue;
    for (const auto& [voteKey, count] : record::asMap(votes, optionKey)) {
      if (!count.isInt()) throw RecordError("count of \"" + optionKey + "\" is not an integer");
      const int64_t vote = voteValue(voteKey);
      // try_emplace stores the list index of a vote value the first time it is seen; a repeated
      // value, such as "2" and "vote:2" under one option, adds to that entry.
      auto [at, added] = position.try_emplace(vote, list.size());
      if (added) {
        list.push_back(VoteResult{vote, count.asInt()});
      } else if (__builtin_add_overflow(list[at->second].count, count.asInt(),
                                        &list[at->second].count)) {
        // The builtin has already stored the wrapped sum, so this flag is what makes every
        // figuresFit call return false.
        result.mergeOverflowed = true;
      }
    }
  }
  return result;
}

std::optional<VotingResult> VotingResult::fromMap(const Value& map, std::string* error) {
  return record::readOrNone([&] { return parse(map); }, "VotingResult", error);
}

bool VotingResult::figuresFit() const {
  if (mergeOverflowed) return false;
  for (const auto& [id, votes] : options) {
    if (!figuresFit(id)) return false;
  }
  return true;
}

bool VotingResult::figuresFit(const std::string& optionId) const {
  if (mergeOverflowed) return false;
  auto it = options.find(optionId);
  if (it == options.end()) return true;
  const OptionSums sums = sumsOf(it->second);
  return sums.total && sums.counted && sums.weighted;
}

std::optional<int64_t> VotingResult::votingsCount(const std::string& optionId) const {
  auto it = options.find(optionId);
  if (it == options.end()) return 0;
  return sumsOf(it->second).total;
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
  // Negative counts are kept, so an option whose counts are all negative gives 0.
  for (const auto& entry : it->second) highest = std::max(highest, entry.count);
  return highest;
}

std::optional<double> VotingResult::resistance(const std::string& optionId) const {
  auto it = options.find(optionId);
  if (it == options.end()) return 0.0;
  const OptionSums sums = sumsOf(it->second);
  // counted of 0 (only abstentions, or counts that cancel out) gives none instead of dividing by
  // zero; counted 3 with weighted 6 gives 2.0.
  if (!sums.counted || !sums.weighted || *sums.counted == 0) return std::nullopt;
  return static_cast<double>(*sums.weighted) / static_cast<double>(*sums.counted);
}

int64_t VotingResult::highestOptionCount() const {
  int64_t highest = 0;
  for (const auto& [id, votes] : options) {
    // Takes each option's first entry in the order received, not its largest, so the result
    // depends on the order of the server's vote keys.
    if (!votes.empty()) highest = std::max(highest, votes.front().count);
  }
  return highest;
}

}  // namespace vorlix

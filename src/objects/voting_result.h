#pragma once
// The counted result of a voting and the figures the result screens show.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "utils/value.h"

namespace vorlix {

// How many ballots gave one vote value to an option.
class VoteResult {
 public:
  int64_t vote = 0;
  int64_t count = 0;
  bool operator==(const VoteResult& other) const = default;
};

class VotingResult {
 public:
  int64_t participants = 0;
  int64_t invalid = 0;
  // Option id to the counts of its vote values: one entry per vote value,
  // in the order first received.
  std::map<std::string, std::vector<VoteResult>> options;
  // Two keys gave counts for the same option and vote value ("17" and
  // "option:17"), and their sum does not fit: no figure can be trusted.
  bool mergeOverflowed = false;

  // Option and vote keys may carry a prefix ("option:17", "vote:-1"); the
  // part after the last ":" counts, and counts that land on the same option
  // and vote value add up. Throws RecordError for a vote key that is not an
  // integer and for values of the wrong kind.
  static VotingResult parse(const Value& map);
  // The same; none (logged) when the result cannot be read.
  static std::optional<VotingResult> fromMap(const Value& map, std::string* error = nullptr);

  // The counts are shown as the server sends them, negative ones included;
  // what is computed from them is checked. False when a sum or product that
  // the figures need (an option's total, its weighted sum or the count
  // behind its mean) would not fit in 64 bits.
  [[nodiscard]] bool figuresFit() const;
  // The same for the figures of one option.
  [[nodiscard]] bool figuresFit(const std::string& optionId) const;

  // Sum of all counts of the option; 0 without the option, none when the
  // sum would overflow.
  [[nodiscard]] std::optional<int64_t> votingsCount(const std::string& optionId) const;
  // The count of one vote value; 0 when absent.
  [[nodiscard]] int64_t valueByVote(const std::string& optionId, int64_t vote) const;
  // The largest count among the option's vote values; 0 without the option.
  [[nodiscard]] int64_t highestConsensusCount(const std::string& optionId) const;
  // Mean vote value without abstentions; 0 without the option, none when
  // no counted vote other than an abstention is left (and when a sum would
  // overflow, which figuresFit tells).
  [[nodiscard]] std::optional<double> resistance(const std::string& optionId) const;
  // Over all options the largest count of each option's first vote value.
  [[nodiscard]] int64_t highestOptionCount() const;

  bool operator==(const VotingResult& other) const = default;
};

}  // namespace vorlix

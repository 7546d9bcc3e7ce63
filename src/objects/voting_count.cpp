/*
 * Reads the four status counts of an event from a voting_count map; fromMap turns a read failure
 * into an empty optional with the reason in error.
 */
#include "objects/voting_count.h"

#include "objects/record_reader.h"

namespace vorlix {

VotingCount VotingCount::parse(const Value& value) {
  const Map& map = record::asMap(value, "voting_count");
  VotingCount count;
  count.idle = record::integer(map, "idle", 0);
  count.open = record::integer(map, "open", 0);
  count.closed = record::integer(map, "closed", 0);
  count.finished = record::integer(map, "finished", 0);
  return count;
}

}  // namespace vorlix

namespace vorlix {

std::optional<VotingCount> VotingCount::fromMap(const Value& map, std::string* error) {
  return record::readOrNone([&] { return parse(map); }, "VotingCount", error);
}

}  // namespace vorlix

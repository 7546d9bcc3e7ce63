/*
 * Decides which ballots are valid for a voting and tallies stored ballots into the result map.
 * scaleFor turns the voting's type and option count into the allowed vote values and an entry
 * limit. checkBallot checks one ballot against that scale and against the voting's option ids.
 * countVotes runs checkBallot again on every stored ballot, so a ballot that no longer fits the
 * voting counts as invalid instead of being tallied.
 */
#include "counting.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "request.h"

namespace vorlix::devserver {

namespace {

struct Scale {
  std::vector<int> values;  // in the order the result lists them
  size_t maxEntries = 0;
};

// Every value from from to to, then kAbstention; range(0, 2) gives {0, 1, 2, -100}, the values of
// "consensus-3".
std::vector<int> range(int from, int to) {
  std::vector<int> values;
  for (int v = from; v <= to; ++v) values.push_back(v);
  values.push_back(kAbstention);
  return values;
}

// Gives the type's allowed values and entry limit, or nullopt for an unknown type.
// "multiple-choice-3" with 5 options allows 3 entries valued 1. The suffix must be one to three
// digits, so "multiple-choice-1000" is unknown, and the limit never exceeds the option count.
std::optional<Scale> scaleFor(const std::string& type, size_t optionCount) {
  if (type == "yes-no-rating") return Scale{{1, 0, kAbstention}, optionCount};
  if (type == "consensus-3") return Scale{range(0, 2), optionCount};
  if (type == "consensus-5") return Scale{range(0, 4), optionCount};
  if (type == "consensus-10") return Scale{range(0, 10), optionCount};
  if (type == "single-choice") return Scale{{1}, 1};
  const std::string prefix = "multiple-choice-";
  if (type.starts_with(prefix)) {
    std::string rest = type.substr(prefix.size());
    if (rest == "all") return Scale{{1}, optionCount};
    if (!rest.empty() && rest.size() < 4 && std::all_of(rest.begin(), rest.end(), ::isdigit)) {
      return Scale{{1}, std::min(optionCount, static_cast<size_t>(std::stoi(rest)))};
    }
  }
  return std::nullopt;
}

std::set<std::string> optionIds(const VotingRow& voting) {
  std::set<std::string> ids;
  for (const Value& option : voting.options) {
    if (auto* map = option.map()) {
      if (auto id = idText(map->get("id"))) ids.insert(*id);
    }
  }
  return ids;
}

}  // namespace

// Checks run in order: unknown type, missing or empty list, too many entries, then each entry. The
// first failing entry refuses the whole ballot. single-choice allows one entry; yes-no-rating and
// the consensus types allow one per option.
List checkBallot(const VotingRow& voting, const Value& votes) {
  auto scale = scaleFor(voting.type, voting.options.size());
  if (!scale) throw Refusal(400, "Unbekannte Art der Abstimmung");
  const List* entries = votes.list();
  if (!entries || entries->empty()) throw Refusal(400, "Votes fehlt");
  if (entries->size() > scale->maxEntries) {
    throw Refusal(400, "Zu viele Stimmen für diese Abstimmung");
  }
  const auto known = optionIds(voting);
  std::set<std::string> seen;
  List normalized;
  for (const Value& entry : *entries) {
    const Map* map = entry.map();
    if (!map) throw Refusal(400, "Stimme ungültig");
    // Option ids are texts, also when they look like numbers.
    if (!map->get("id").isString()) throw Refusal(400, "id einer Stimme muss ein Text sein");
    auto id = idText(map->get("id"));
    if (!id || !known.contains(*id)) throw Refusal(400, "Unbekannte Option");
    if (!seen.insert(*id).second) throw Refusal(400, "Option mehrfach bewertet");
    const Value& vote = map->get("vote");
    if (!vote.isInt() || std::find(scale->values.begin(), scale->values.end(), vote.asInt()) ==
                             scale->values.end()) {
      throw Refusal(400, "Wert außerhalb des Bereichs der Abstimmung");
    }
    // Rebuilt from id and vote alone, so any other keys an entry carries are dropped.
    normalized.emplace_back(Map{{"id", *id}, {"vote", vote.asInt()}});
  }
  return normalized;
}

// A ballot refused by checkBallot adds only to invalid. "participants" counts every ballot passed
// in, invalid ones included. With an unknown type every ballot is invalid and options stays empty.
Map countVotes(const VotingRow& voting, const std::vector<List>& ballots) {
  auto scale = scaleFor(voting.type, voting.options.size());
  std::map<std::string, std::map<int64_t, int64_t>> counts;
  int64_t invalid = 0;
  for (const List& ballot : ballots) {
    List checked;
    try {
      checked = checkBallot(voting, Value(ballot));
    } catch (const Refusal&) {
      ++invalid;
      continue;
    }
    for (const Value& entry : checked) {
      const Map& map = entry.asMap();
      ++counts[map.get("id").asString()][map.get("vote").asInt()];
    }
  }
  Map options;
  for (const Value& option : voting.options) {
    auto id = option.map() ? idText(option.map()->get("id")) : std::nullopt;
    if (!id || !counts.contains(*id)) continue;
    Map votes;
    // Values come out in scale order and only those with at least one vote. Three consensus-3
    // votes 2, 2 and abstain on one option give {"2": 2, "-100": 1}.
    for (int value : scale ? scale->values : std::vector<int>{}) {
      auto it = counts[*id].find(value);
      if (it != counts[*id].end()) votes.set(std::to_string(value), it->second);
    }
    options.set("option:" + *id, std::move(votes));
  }
  return Map{{"participants", static_cast<int64_t>(ballots.size())},
             {"invalid", invalid},
             {"options", std::move(options)}};
}

}  // namespace vorlix::devserver

/*
 * Makes participant ids: event ones from the event's stored naming rules and a per-event counter
 * in the database, and wallet ones from fixed rules and a counter kept in the meta table.
 */
#include "participants.h"

#include "code_rules.h"
#include "request.h"

namespace vorlix::devserver {

std::string newParticipantId(Database& db, const EventRow& event) {
  NamingRules rules = namingRulesFromStored(event.namingRules);
  // Each attempt uses up a counter number. An empty id either has more digits than the width
  // allows, which ends the search, or failed the check digits, in which case the next number is
  // tried.
  for (int attempt = 0; attempt < 10'000; ++attempt) {
    int64_t counter = db.takeParticipantCounter(event.id);
    std::string id = makeParticipantId(rules, counter);
    if (id.empty()) {
      if (std::to_string(counter).size() > static_cast<size_t>(rules.counterWidth)) break;
      continue;  // a CRC too short for the check digits; take the next number
    }
    if (!db.participantExists(id)) return id;
  }
  throw Refusal(409, "Keine freien Teilnehmerkennungen mehr");
}

std::string newWalletParticipantId(Database& db) {
  const NamingRules rules{"t", 5, 1, 0, ""};
  // The stored value is the next number to try and is advanced only past the id that is returned.
  int64_t counter = std::stoll(db.meta("participant_counter").value_or("1"));
  for (;; ++counter) {
    std::string id = makeParticipantId(rules, counter);
    if (id.empty() && std::to_string(counter).size() > 5)
      throw Refusal(409, "Keine freien Teilnehmerkennungen mehr");
    if (!id.empty() && !db.participantExists(id)) {
      db.setMeta("participant_counter", std::to_string(counter + 1));
      return id;
    }
  }
}

}  // namespace vorlix::devserver

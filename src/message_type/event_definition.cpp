/*
 * Builds the event-definition whose Event-Data holds the event's name, date, estimated turnout,
 * naming rules and client data as YAML.
 */
#include "message_type/event_definition.h"

#include "objects/voting_event.h"
#include "utils/s_utils.h"

namespace vorlix {

Map eventDefinition(std::string_view groupId, const VotingEvent& event) {
  Map data;
  data.set("name", event.name);
  data.set("date", SUtils::dateToYaml(event.date));
  data.set("estimated_turnout", event.estimatedTurnout);
  data.set("naming_rules", event.namingValues.toMap());
  data.set("client_data", event.clientData.toYaml());
  // Credential rules go in only for events with paper lots, lot-code rules only for events with
  // lot codes.
  if (event.paperLots) data.set("credential_rules", event.credentialValues.toMap());
  if (event.lotCodes) data.set("lot_code_rules", event.lotCodeValues.toMap());
  return Map{{"Message-Type", "event-definition"}, {"Group-Id", groupId}, {"Event-Data", data}};
}

}  // namespace vorlix

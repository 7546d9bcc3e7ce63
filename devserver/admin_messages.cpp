// Administration: event and voting definitions and updates, status changes,
// key lists and envelopes of code deposits.

#include <set>

#include "counting.h"
#include "handlers.h"
#include "records.h"
#include "utils/yaml_converter.h"
#include "voting_endpoint.h"

namespace vorlix::devserver {

namespace {

// A request naming more Participants than this is refused with 413.
constexpr size_t kMaxKeyListIds = 1000;
// An envelope holding more deposits than this is refused with 413.
constexpr size_t kMaxDeposits = 1000;

// Returns the map under key or refuses with 400. The reference points into request.fields, so it
// is valid only while the request lives.
const Map& requireMap(const Request& request, std::string_view key) {
  const Map* map = request.fields.get(key).map();
  if (!map) throw Refusal(400, std::string(key) + " fehlt");
  return *map;
}

// The update that carries only the voting order: "Event-Data" holds just
// "client_data" as a map with "voting-sort-order".
bool isSortOrderUpdate(const Map& data) {
  // Requires exactly one key, and that key must be client_data holding a map. Any other key beside
  // it makes the update a full one through readEventData.
  return data.size() == 1 && data.get("client_data").isMap();
}

// Every entry must be text naming a voting of this event, and each at most once, but not every
// voting has to appear. For example, with votings v1, v2 and v3, ["v2","v1"] is accepted, while
// ["v1","v1"] or ["v9"] is refused with 400.
void updateSortOrder(ServerContext& ctx, EventRow& event, const Map& clientData) {
  const List* order = clientData.get("voting-sort-order").list();
  if (!order) throw Refusal(400, "voting-sort-order fehlt");
  std::set<std::string> known;
  for (const auto& voting : ctx.db.votingsOfEvent(event.id)) known.insert(voting.id);
  std::set<std::string> seen;
  List ids;
  for (const Value& item : *order) {
    if (!item.isString()) throw Refusal(400, "voting-sort-order enthält keine Texte");
    auto id = idText(item);
    if (!id || !known.contains(*id))
      throw Refusal(400, "voting-sort-order nennt eine unbekannte Abstimmung");
    if (!seen.insert(*id).second)
      throw Refusal(400, "voting-sort-order nennt eine Abstimmung doppelt");
    ids.emplace_back(*id);
  }
  YamlConverter yaml;
  // Round-tripping the stored client data through a Map replaces only voting-sort-order and keeps
  // its other keys.
  Map stored = yaml.toMap(event.clientData);
  stored.set("voting-sort-order", std::move(ids));
  event.clientData = yaml.toYaml(stored);
}

// Shared by start, end and count. The voting moves from `from` to `to` only when its status equals
// `from`; otherwise the answer is 409 with the given text. This enforces the order idle, open,
// closed, finished, one step at a time.
Answer changeStatus(ServerContext& ctx, const Request& request, std::string_view from,
                    std::string_view to, const char* refusal) {
  EventRow event = requireEvent(ctx, request);
  requireEventAdmin(ctx, request, event);
  VotingRow voting = requireVoting(ctx, request, event);
  if (voting.status != from) throw Refusal(409, refusal);
  voting.status = std::string(to);
  // The result is counted only on the step to finished, from the ballots stored for this voting.
  if (to == "finished") voting.result = countVotes(voting, ctx.db.ballots(voting.id));
  voting.modifiedBy = sender(request).id;
  voting.modifiedOn = nowLocal();
  ctx.db.updateVoting(voting);
  return ok(Map{{"Voting-Id", voting.id}, {"Status", voting.status}});
}

// Accepts text whose first colon is at index 24, with at least one character after it and no space
// or newline anywhere. For example, 24 characters, then ":", then "abc" passes; a colon at index
// 23 fails.
bool looksEncrypted(const std::string& text) {
  auto colon = text.find(':');
  return colon == 24 && text.size() > 25 && text.find_first_of(" \n") == std::string::npos;
}

}  // namespace

// The sender must be an admin of the group. After insertEvent returns the new id, the sender
// becomes the event's admin, since addEventAdmin needs that id.
Answer eventDefinition(ServerContext& ctx, const Request& request) {
  auto group = ctx.db.group(requireId(request, "Group-Id"));
  if (!group) throw Refusal(404, "Unbekannte Gruppe");
  const ParticipantRow& admin = sender(request);
  if (!ctx.db.isGroupAdmin(admin.id, group->id)) {
    throw Refusal(403, "Keine Administrationsrechte für diese Gruppe");
  }
  EventRow event;
  event.groupId = group->id;
  readEventData(requireMap(request, "Event-Data"), event);
  event.createdBy = event.modifiedBy = admin.id;
  event.createdOn = event.modifiedOn = nowLocal();
  std::string id = ctx.db.insertEvent(event);
  ctx.db.addEventAdmin(id, admin.id);
  return ok(Map{{"Event-Id", id}});
}

Answer eventUpdate(ServerContext& ctx, const Request& request) {
  EventRow event = requireEvent(ctx, request);
  requireEventAdmin(ctx, request, event);
  const Map& data = requireMap(request, "Event-Data");
  // Two paths: a sort-order-only update changes just the client data, while any other update is
  // read in full onto a copy of the event.
  if (isSortOrderUpdate(data)) {
    updateSortOrder(ctx, event, data.get("client_data").asMap());
  } else {
    EventRow updated = event;
    readEventData(data, updated);
    // Codes already handed out must stay valid and checkable.
    if (ctx.db.codesCreated(event.id) > 0 &&
        (!updated.lotCodes || !(updated.lotCodeRules == event.lotCodeRules))) {
      // Once any code exists for the event, turning lot codes off or changing any rule is refused
      // with 409; sending the same rules again passes.
      throw Refusal(
          409, "Regeln für Teilnahmecodes sind nach dem Erzeugen von Codes nicht mehr änderbar");
    }
    // The parsed copy replaces the event only after the check, and nothing is written before it.
    event = std::move(updated);
  }
  event.modifiedBy = sender(request).id;
  event.modifiedOn = nowLocal();
  ctx.db.updateEvent(event);
  return ok(Map{{"Event-Id", event.id}});
}

// A new voting always starts as idle, whatever Voting-Data says.
Answer votingDefinition(ServerContext& ctx, const Request& request) {
  EventRow event = requireEvent(ctx, request);
  requireEventAdmin(ctx, request, event);
  VotingRow voting;
  voting.eventId = event.id;
  readVotingData(request.fields.get("Voting-Data"), voting);
  voting.status = "idle";
  voting.createdBy = voting.modifiedBy = sender(request).id;
  voting.createdOn = voting.modifiedOn = nowLocal();
  return ok(Map{{"Voting-Id", ctx.db.insertVoting(voting)}});
}

Answer votingUpdate(ServerContext& ctx, const Request& request) {
  EventRow event = requireEvent(ctx, request);
  requireEventAdmin(ctx, request, event);
  VotingRow voting = requireVoting(ctx, request, event);
  // Only idle votings can be edited, so after votingStart every edit is refused with 409.
  if (voting.status != "idle") {
    throw Refusal(409, "Abstimmung kann nach dem Start nicht mehr geändert werden");
  }
  readVotingData(request.fields.get("Voting-Data"), voting);
  voting.modifiedBy = sender(request).id;
  voting.modifiedOn = nowLocal();
  ctx.db.updateVoting(voting);
  return ok(Map{{"Voting-Id", voting.id}});
}

Answer votingStart(ServerContext& ctx, const Request& request) {
  return changeStatus(ctx, request, "idle", "open", "Abstimmung ist nicht vorbereitet");
}

Answer votingEnd(ServerContext& ctx, const Request& request) {
  return changeStatus(ctx, request, "open", "closed", "Abstimmung ist nicht geöffnet");
}

Answer voteCount(ServerContext& ctx, const Request& request) {
  return changeStatus(ctx, request, "closed", "finished", "Abstimmung ist nicht beendet");
}

// Any admin right suffices. A missing Participants field gives an empty Keys list, a non-list
// gives 400 and more than kMaxKeyListIds entries give 413. Unknown ids and participants without a
// public key are left out silently, so Keys can be shorter than the request.
Answer keyList(ServerContext& ctx, const Request& request) {
  if (!ctx.db.hasAnyAdminRight(sender(request).id))
    throw Refusal(403, "Keine Administrationsrechte");
  const List* ids = request.fields.get("Participants").list();
  if (!request.fields.get("Participants").isNull() && !ids)
    throw Refusal(400, "Participants ungültig");
  if (ids && ids->size() > kMaxKeyListIds) throw Refusal(413, "Zu viele Teilnehmer");
  List keys;
  for (const Value& item : ids ? *ids : List{}) {
    // An empty id arrives as null and is skipped like an unknown one.
    if (!item.isString() && !item.isNull()) throw Refusal(400, "Participants enthält keine Texte");
    auto id = idText(item);
    if (!id) continue;
    auto participant = ctx.db.participant(*id);
    if (participant && participant->publicKey) {
      keys.emplace_back(Map{{"id", participant->id}, {"public_key", *participant->publicKey}});
    }
  }
  return ok(Map{{"Keys", std::move(keys)}});
}

// Content is a run of signed requests, each ended by a line "---"; a final "\n---" without its
// newline is completed. Each part must be signed with the envelope's key by the envelope's sender
// and be a lot-code-deposit. Its event must be one the sender administers, its participant must
// have a key, and Lot-Code~ must look encrypted. putDeposit has already run for earlier parts when
// a later part is refused.
Answer envelope(ServerContext& ctx, const Request& request) {
  const ParticipantRow& admin = sender(request);
  const Value& contentValue = request.fields.get("Content");
  if (!contentValue.isString()) throw Refusal(400, "Content fehlt");
  std::string content = contentValue.asString();
  const std::string separator = "\n---\n";
  if (content.ends_with("\n---")) content += "\n";
  if (!content.ends_with(separator)) throw Refusal(400, "Content endet nicht mit ---");

  std::vector<std::string> parts;
  // For example, "A\n---\nB\n---\n" gives parts "A" and "B". Because the content ends with the
  // separator, find always succeeds and the loop ends exactly at the content's size.
  for (size_t start = 0; start < content.size();) {
    size_t end = content.find(separator, start);
    parts.push_back(content.substr(start, end - start));
    start = end + separator.size();
  }
  if (parts.size() > kMaxDeposits) throw Refusal(413, "Zu viele Hinterlegungen");

  for (const auto& part : parts) {
    Request inner;
    try {
      inner = readRequest(part);
    } catch (const Refusal& refusal) {
      // Keeps the inner refusal's status and marks its reason as coming from a deposit.
      throw Refusal(refusal.status(), "Hinterlegung: " + refusal.reason());
    }
    if (!inner.isSigned || inner.publicKey != request.publicKey || inner.from != request.from) {
      throw Refusal(403, "Hinterlegung nicht vom Absender des Umschlags signiert");
    }
    if (inner.type != "lot-code-deposit") throw Refusal(400, "Umschlag enthält keine Hinterlegung");
    auto event = ctx.db.event(requireId(inner, "Event-Id"));
    if (!event) throw Refusal(404, "Hinterlegung: Unbekannte Veranstaltung");
    if (!ctx.db.isEventAdmin(admin.id, *event)) {
      throw Refusal(403, "Keine Administrationsrechte für diese Veranstaltung");
    }
    auto member = ctx.db.participant(requireId(inner, "Participant-Id"));
    if (!member || !member->publicKey) {
      throw Refusal(404, "Hinterlegung: Teilnehmer ohne registrierten Schlüssel");
    }
    const Value& code = inner.fields.get("Lot-Code~");
    if (!code.isString() || !looksEncrypted(code.asString())) {
      throw Refusal(400, "Hinterlegung: Lot-Code~ ungültig");
    }
    ctx.db.putDeposit(event->id, member->id, code.asString(), admin.id, request.publicKey);
  }
  // Count is the number of parts, each of which passed its checks and was stored.
  return ok(Map{{"Count", static_cast<int64_t>(parts.size())}});
}

}  // namespace vorlix::devserver

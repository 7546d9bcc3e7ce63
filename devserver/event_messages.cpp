// Event lists and event details.

#include "handlers.h"
#include "records.h"

namespace vorlix::devserver {

Answer eventList(ServerContext& ctx, const Request& request) {
  auto group = ctx.db.group(requireId(request, "Group-Id"));
  if (!group) throw Refusal(404, "Unbekannte Gruppe");
  EventMapOptions options;
  if (flag(request, "Include-Admin-Info")) options.adminInfoFor = viewerOf(request).value_or("");
  options.includeVotingCount = flag(request, "Include-Voting-Count");
  options.includeOpenVotings = flag(request, "Include-Open-Votings");
  List events;
  for (const auto& event : ctx.db.eventsOfGroup(group->id)) {
    events.emplace_back(eventMap(ctx, event, options));
  }
  return ok(Map{{"Events", std::move(events)}});
}

Answer eventDetails(ServerContext& ctx, const Request& request) {
  EventRow event = requireEvent(ctx, request);
  // The details always say whether the asking account administers the event:
  // the client takes the flag from them when it refreshes an event.
  EventMapOptions options;
  options.adminInfoFor = viewerOf(request).value_or("");
  List votings;
  for (const auto& voting : ctx.db.votingsOfEvent(event.id))
    votings.emplace_back(votingMap(voting));
  return ok(Map{{"Event-Data", eventMap(ctx, event, options)},
                {"Participants", Map{{"lots_created", ctx.db.codesCreated(event.id)},
                                     {"lots_redeemed", ctx.db.codesRedeemed(event.id)},
                                     {"keys_submitted", ctx.db.keysSubmitted(event.id)}}},
                {"Votings", std::move(votings)}});
}

}  // namespace vorlix::devserver

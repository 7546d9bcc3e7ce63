// Voting lists and voting details.

#include "handlers.h"
#include "records.h"

namespace vorlix::devserver {

Answer votingList(ServerContext& ctx, const Request& request) {
  EventRow event = requireEvent(ctx, request);
  // Voting-Status defaults to "all" when missing. A value that is given must be a text and one of
  // all, idle, open, closed or finished; e.g. 5 or "done" gets 400.
  std::string status = "all";
  const Value& wanted = request.fields.get("Voting-Status");
  if (!wanted.isNull()) {
    if (!wanted.isString()) throw Refusal(400, "Voting-Status ungültig");
    status = wanted.asString();
  }
  if (status != "all" && status != "idle" && status != "open" && status != "closed" &&
      status != "finished") {
    throw Refusal(400, "Voting-Status ungültig");
  }
  List votings;
  for (const auto& voting : ctx.db.votingsOfEvent(event.id, status)) {
    votings.emplace_back(votingMap(voting));
  }
  return ok(Map{{"Votings", std::move(votings)}});
}

Answer votingDetails(ServerContext& ctx, const Request& request) {
  EventRow event = requireEvent(ctx, request);
  // The voting is looked up with the event that requireEvent already found, so it runs only after
  // the event check has passed.
  return ok(Map{{"Voting-Data", votingMap(requireVoting(ctx, request, event))}});
}

}  // namespace vorlix::devserver

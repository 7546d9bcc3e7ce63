/*
 * Shared lookups and checks for the message handlers: each turns a missing id, unknown record,
 * lacking right or unreadable encrypted field into a Refusal with an HTTP status, so handlers call
 * them in sequence and go on only on success.
 */
#include "handlers.h"
#include "utils/crypt/crypto_error.h"

namespace vorlix::devserver {

Answer ok(Map body) { return Answer{200, std::move(body), {}}; }

EventRow requireEvent(ServerContext& ctx, const Request& request) {
  auto event = ctx.db.event(requireId(request, "Event-Id"));
  if (!event) throw Refusal(404, "Unbekannte Veranstaltung");
  return *event;
}

// The lookup takes the event's id as well as the voting id.
VotingRow requireVoting(ServerContext& ctx, const Request& request, const EventRow& event) {
  auto voting = ctx.db.voting(event.id, requireId(request, "Voting-Id"));
  if (!voting) throw Refusal(404, "Unbekannte Abstimmung");
  return *voting;
}

void requireEventAdmin(ServerContext& ctx, const Request& request, const EventRow& event) {
  if (!ctx.db.isEventAdmin(sender(request).id, event)) {
    throw Refusal(403, "Keine Administrationsrechte für diese Veranstaltung");
  }
}

std::string decryptField(ServerContext& ctx, const Request& request, std::string_view key) {
  const Value& value = request.fields.get(key);
  if (!value.isString() || value.asString().empty())
    throw Refusal(400, std::string(key) + " fehlt");
  // Crypto errors and malformed input give the same 400, so the client learns only that the field
  // could not be read.
  try {
    return ctx.identity.decryptFrom(value.asString(), request.senderX);
  } catch (const CryptoError&) {
    throw Refusal(400, std::string(key) + " nicht lesbar");
  } catch (const std::invalid_argument&) {
    throw Refusal(400, std::string(key) + " nicht lesbar");
  }
}

}  // namespace vorlix::devserver

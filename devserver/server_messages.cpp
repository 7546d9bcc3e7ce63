// Server details, participant details and key submission.

#include <openssl/crypto.h>

#include "handlers.h"
#include "records.h"

namespace vorlix::devserver {

// Groups with a parent are subgroups and are listed only when Include-Subgroups is true; a missing
// flag counts as false, so by default only top groups without events are listed.
Answer serverDetails(ServerContext& ctx, const Request& request) {
  const bool subgroups = flag(request, "Include-Subgroups");
  const bool events = flag(request, "Include-Events");
  List groups;
  for (const auto& group : ctx.db.groups()) {
    if (group.parentId && !subgroups) continue;
    Map map = groupMap(ctx, group, std::nullopt);
    if (events) {
      List list;
      for (const auto& event : ctx.db.eventsOfGroup(group.id)) {
        list.emplace_back(Map{{"id", event.id}, {"name", event.name}});
      }
      map.set("events", std::move(list));
    }
    groups.emplace_back(std::move(map));
  }
  // Carries the server's Ed25519 and X25519 public keys in one text, next to its name, community
  // and key manager address.
  return ok(Map{{"Public-Key", ctx.identity.publicKeyConcat()},
                {"Server-Data", Map{{"name", ctx.serverName},
                                    {"community", ctx.community},
                                    {"key_manager", ctx.keyManagerUrl}}},
                {"Groups", std::move(groups)}});
}

Answer participantDetails(ServerContext& ctx, const Request& request) {
  std::string id = requireId(request, "Participant-Id");
  // A request without From compares unequal here, so it is refused too; e.g. From "p7" asking for
  // "p8" gets 403.
  if (request.from != id) throw Refusal(403, "Nur die eigenen Teilnehmerdaten sind abrufbar");
  auto participant = ctx.db.participant(id);
  if (!participant) throw Refusal(404, "Unbekannter Teilnehmer");
  Map data{{"id", participant->id}};
  if (participant->eventId) data.set("event_id", *participant->eventId);
  if (participant->publicKey) data.set("public_key", *participant->publicKey);
  // A participant counts as registered exactly when a public key is stored for it.
  data.set("status", participant->publicKey ? "registered" : "unregistered");
  return ok(Map{{"Participant-Data", std::move(data)}});
}

Answer keySubmission(ServerContext& ctx, const Request& request) {
  if (!request.from) throw Refusal(400, "From fehlt");
  auto participant = ctx.db.participant(*request.from);
  if (!participant) throw Refusal(403, "Unbekannter Teilnehmer");
  // Both sides are optional: a participant without an event matches only a request without
  // Event-Id.
  if (optionalId(request, "Event-Id") != participant->eventId) {
    throw Refusal(403, "Event-Id passt nicht zum Teilnehmer");
  }
  std::string credential = decryptField(ctx, request, "Credential~");
  bool matches = participant->credentialHash &&
                 sameHash(hashSecret(participant->id, credential), *participant->credentialHash);
  // The decrypted credential is wiped as soon as it has been compared, before either the refusing
  // or the accepting path runs.
  OPENSSL_cleanse(credential.data(), credential.size());
  // The code is checked before the used state, so a wrong code is refused as invalid even after
  // keys were registered.
  if (!matches) throw Refusal(403, "Verifizierungscode ungültig");
  if (participant->credentialUsed) {
    // The same submission again (an answer that got lost) is fine; new keys
    // need a new credential.
    if (participant->publicKey == request.publicKey) {
      return ok(Map{{"Participant-Id", participant->id}});
    }
    throw Refusal(403, "Verifizierungscode bereits verwendet");
  }
  // A key already held by another participant is refused with 409; the participant's own key
  // passes.
  auto holder = ctx.db.participantByKey(request.publicKey);
  if (holder && holder->id != participant->id) {
    throw Refusal(409, "Schlüssel bereits für einen anderen Teilnehmer registriert");
  }
  ctx.db.registerKey(participant->id, request.publicKey);
  return ok(Map{{"Participant-Id", participant->id}});
}

}  // namespace vorlix::devserver

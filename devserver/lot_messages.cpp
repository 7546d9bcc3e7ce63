// Participation codes: redeeming one, generating them, invalidating them.

#include <openssl/crypto.h>

#include <cctype>
#include <set>

#include "code_rules.h"
#include "handlers.h"
#include "participants.h"
#include "utils/yaml_converter.h"

namespace vorlix::devserver {

namespace {

constexpr int64_t kMaxCodesPerRequest = 10'000;

Answer rejection(const char* reason) { return ok(Map{{"Rejection-Reason", reason}}); }

// The 36-character form of a version-4 UUID, in either case.
bool isUuidV4(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  // Version nibble 4 and the variant bits 10 of RFC 4122.
  const char variant = static_cast<char>(std::tolower(static_cast<unsigned char>(text[19])));
  return text[14] == '4' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

}  // namespace

Answer lotRequest(ServerContext& ctx, const Request& request) {
  // A code is redeemed by a throwaway account whose user id is a random
  // UUID; any other sender is not the client's redemption.
  if (!request.from || !isUuidV4(*request.from)) {
    throw Refusal(400, "From muss eine UUID der Version 4 sein");
  }
  EventRow event = requireEvent(ctx, request);
  if (!event.lotCodes) throw Refusal(409, "Veranstaltung vergibt keine Teilnahmecodes");
  std::string code = trim(decryptField(ctx, request, "Lot-Code~"));
  std::string hash = hashSecret(event.id, code);
  OPENSSL_cleanse(code.data(), code.size());
  auto row = ctx.db.code(hash);
  if (!row || row->eventId != event.id) return rejection("Teilnahmecode unbekannt");
  if (row->status == "invalidated") return rejection("Teilnahmecode wurde deaktiviert");

  std::string participantId;
  std::string credential =
      makeCode(codeRulesFromStored(event.credentialRules, defaultCredentialRules()));
  if (row->participantId) {
    // Redeemed before: as long as no keys were registered for it (the key
    // submission never arrived), the code yields the participant again with a
    // new credential; the earlier credential no longer counts.
    auto participant = ctx.db.participant(*row->participantId);
    if (!participant || participant->publicKey) {
      return rejection("Teilnahmecode wurde bereits eingelöst");
    }
    participantId = participant->id;
    ctx.db.setCredential(participantId, hashSecret(participantId, credential));
  } else {
    participantId = newParticipantId(ctx.db, event);
    ctx.db.insertParticipant(
        {participantId, event.id, hashSecret(participantId, credential), false, std::nullopt});
    ctx.db.redeemCode(hash, participantId);
  }
  // The credential is written plain: the client reads it as text whatever
  // characters it holds.
  std::string content = YamlConverter().toYaml(Map{{"participant_id", participantId}}) +
                        "credential: " + credential + "\n";
  std::string encrypted = ctx.identity.encryptFor(content, request.senderX);
  OPENSSL_cleanse(content.data(), content.size());
  OPENSSL_cleanse(credential.data(), credential.size());
  return ok(Map{{"Lot-Content~", encrypted}});
}

Answer multiRegistration(ServerContext& ctx, const Request& request) {
  EventRow event = requireEvent(ctx, request);
  requireEventAdmin(ctx, request, event);
  if (!event.lotCodes) throw Refusal(409, "Veranstaltung vergibt keine Teilnahmecodes");
  const Value& countValue = request.fields.get("Count");
  if (!countValue.isInt() || countValue.asInt() < 1 || countValue.asInt() > kMaxCodesPerRequest) {
    throw Refusal(400, "Count ungültig");
  }
  const int64_t count = countValue.asInt();
  CodeRules rules = codeRulesFromStored(event.lotCodeRules, defaultLotCodeRules());
  List codes;
  std::set<std::string> made;
  for (int64_t attempts = 0; static_cast<int64_t>(codes.size()) < count; ++attempts) {
    if (attempts > count * 20 + 100) throw Refusal(409, "Nicht genug freie Teilnahmecodes");
    std::string code = makeCode(rules);
    std::string hash = hashSecret(event.id, code);
    if (made.contains(hash) || ctx.db.codeExists(hash)) continue;
    made.insert(hash);
    ctx.db.insertCode(hash, event.id);
    codes.emplace_back(std::move(code));
  }
  std::string content = YamlConverter().toYaml(Map{{"codes", std::move(codes)}});
  std::string encrypted = ctx.identity.encryptFor(content, request.senderX);
  OPENSSL_cleanse(content.data(), content.size());
  return ok(Map{{"Count", count}, {"Lot-Codes~", encrypted}});
}

Answer lotInvalidation(ServerContext& ctx, const Request& request) {
  EventRow event = requireEvent(ctx, request);
  requireEventAdmin(ctx, request, event);
  const List* codes = request.fields.get("Lot-Codes").list();
  if (!codes || codes->empty()) throw Refusal(400, "Lot-Codes fehlt");
  std::vector<std::string> hashes;
  for (const Value& code : *codes) {
    if (!code.isString()) throw Refusal(400, "Lot-Codes ungültig");
    std::string hash = hashSecret(event.id, trim(code.asString()));
    auto row = ctx.db.code(hash);
    if (!row || row->eventId != event.id) throw Refusal(404, "Unbekannter Teilnahmecode");
    hashes.push_back(std::move(hash));
  }
  for (const auto& hash : hashes) ctx.db.invalidateCode(hash);
  return ok(Map{{"Count", static_cast<int64_t>(hashes.size())}});
}

}  // namespace vorlix::devserver

/*
 * Turns one POSTed message body into a reply. readRequest splits off and verifies the signature
 * line, parses the YAML, checks Public-Key and the header fields, and picks out Message-Type and
 * From. handle then finds the route, enforces its access level, links the sender, runs the handler
 * inside a transaction and frames the answer. Refusals become their status and reason; any other
 * exception becomes a 500, with the detail only in the log.
 */
#include "voting_endpoint.h"

#include <cctype>
#include <optional>

#include "handlers.h"
#include "header_fields.h"
#include "utils/crypt/crypto_error.h"
#include "utils/log.h"
#include "utils/yaml_converter.h"

namespace vorlix::devserver {

namespace {

constexpr const char* kTag = "VotingEndpoint";

// Who may send a message: anyone (signed or not), anyone who signs it, or
// only a registered participant signing with its registered keys.
enum class Access { open, signedAny, registered };

struct Route {
  std::string_view type;
  Access access;
  Handler handler;
};

// Routes are looked up by exact Message-Type text. Open routes take unsigned requests, the others
// need a valid signature, and registered ones also need request.sender.
constexpr Route kRoutes[] = {
    {"server-details-request", Access::open, serverDetails},
    {"group-list-request", Access::open, groupList},
    {"event-list-request", Access::open, eventList},
    {"event-details-request", Access::open, eventDetails},
    {"voting-list-request", Access::open, votingList},
    {"voting-details-request", Access::open, votingDetails},
    {"participant-details-request", Access::signedAny, participantDetails},
    {"key-submission", Access::signedAny, keySubmission},
    {"lot-request", Access::signedAny, lotRequest},
    {"ballot", Access::registered, ballot},
    {"voting-start-declaration", Access::registered, votingStart},
    {"voting-end-declaration", Access::registered, votingEnd},
    {"vote-count-request", Access::registered, voteCount},
    {"voting-definition", Access::registered, votingDefinition},
    {"voting-update-request", Access::registered, votingUpdate},
    {"event-definition", Access::registered, eventDefinition},
    {"event-update-request", Access::registered, eventUpdate},
    {"multi-registration", Access::registered, multiRegistration},
    {"lot-invalidation", Access::registered, lotInvalidation},
    {"key-list-request", Access::registered, keyList},
    {"envelope", Access::registered, envelope},
};

// The signature text of a signature line written exactly as the client
// writes it: "Signature: '" + Base64 + "'". Other spellings that YAML would
// read the same (double quotes, no quotes, more spaces) are not the framing.
std::optional<std::string> signatureOfLine(std::string_view line) {
  constexpr std::string_view kStart = "Signature: '";
  // There must be at least one character between the quotes: "Signature: 'ab=='" yields "ab==",
  // while "Signature: ''" is refused.
  if (!line.starts_with(kStart) || !line.ends_with('\'') || line.size() <= kStart.size() + 1) {
    return std::nullopt;
  }
  std::string_view base64 = line.substr(kStart.size(), line.size() - kStart.size() - 1);
  for (char c : base64) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '/' && c != '=') {
      return std::nullopt;
    }
  }
  return std::string(base64);
}

const Route* findRoute(std::string_view type) {
  for (const auto& route : kRoutes) {
    if (route.type == type) return &route;
  }
  return nullptr;
}

}  // namespace

Request readRequest(std::string_view text) {
  YamlConverter yaml;
  Request request;
  // Any text beginning with "Signature" is taken as signed, so a malformed signature line is
  // refused rather than read as unsigned.
  request.isSigned = text.starts_with("Signature");
  std::string_view message = text;
  std::string signature;
  if (request.isSigned) {
    auto lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) throw Refusal(400, "Nachricht fehlt");
    auto line = signatureOfLine(text.substr(0, lineEnd));
    if (!line) throw Refusal(400, "Signaturzeile ungültig");
    signature = *line;
    // The signed text is every byte after the first newline, exactly as verified below.
    message = text.substr(lineEnd + 1);
  }
  // Only the signed text is read: nothing outside the signature adds fields.
  request.fields = yaml.toMap(message);
  if (request.fields.empty()) throw Refusal(400, "Nachricht nicht lesbar");
  // Refusing this keeps the first line the only place a signature can come from.
  if (request.fields.contains("Signature")) {
    throw Refusal(400, "Signature nur als erste Zeile erlaubt");
  }

  if (request.isSigned) {
    const Value& publicKey = request.fields.get("Public-Key");
    if (!publicKey.isString()) throw Refusal(401, "Public-Key fehlt");
    request.publicKey = trim(publicKey.asString());
    // Both keys must decode from the one text and be 32 bytes each, the Ed25519 and X25519
    // public-key size.
    PublicKeys keys = MyEcCrypt::publicKeysFromConcatText(request.publicKey);
    if (!keys.ed || !keys.x || keys.ed->bytes.size() != 32 || keys.x->bytes.size() != 32) {
      throw Refusal(401, "Public-Key ungültig");
    }
    request.senderEd = *keys.ed;
    request.senderX = *keys.x;
    bool valid = false;
    try {
      // A CryptoError from a malformed signature counts as an invalid signature, giving 401
      // instead of 500.
      valid = MyEcCrypt::verifySignature(message, signature, request.senderEd);
    } catch (const CryptoError&) {
      valid = false;
    }
    if (!valid) throw Refusal(401, "Signatur ungültig");
  } else if (request.fields.contains("Public-Key")) {
    // Unsigned requests name at most the account; keys come with a signature.
    throw Refusal(400, "Public-Key nur in signierten Nachrichten");
  }
  checkHeaderFields(request.fields);
  const Value& type = request.fields.get("Message-Type");
  if (!type.isString() || type.asString().empty()) throw Refusal(400, "Message-Type fehlt");
  request.type = type.asString();
  request.from = idText(request.fields.get("From"));
  return request;
}

VotingEndpoint::Reply VotingEndpoint::handle(std::string_view body) {
  // These placeholders fill the log line when the request fails before its type or sender is
  // known.
  std::string type = "?";
  std::string from = "-";
  try {
    if (body.size() > kMaxRequestBytes) throw Refusal(413, "Nachricht zu groß");
    Request request = readRequest(body);
    type = request.type;
    if (request.from) from = *request.from;
    const Route* route = findRoute(request.type);
    if (!route) throw Refusal(400, "Unbekannter Message-Type");
    if (route->access != Access::open && !request.isSigned) throw Refusal(401, "Signatur fehlt");
    if (request.isSigned && request.from) {
      // The sender is linked only when the signing key is registered to the same id as From; a key
      // registered to someone else leaves sender empty.
      auto registered = _ctx.db.participantByKey(request.publicKey);
      if (registered && registered->id == *request.from) request.sender = registered;
    }
    if (route->access == Access::registered && !request.sender) {
      throw Refusal(403, "Unbekannter Teilnehmer oder Schlüssel");
    }

    // The schedule is applied before, and outside of, the handler's transaction.
    _ctx.db.applySchedule(nowLocal());
    Answer answer;
    {
      Transaction transaction(_ctx.db.sql());
      // A Refusal or any other exception from the handler leaves the scope uncommitted, so the
      // Transaction destructor rolls back everything the handler wrote.
      answer = route->handler(_ctx, request);
      transaction.commit();
    }

    // Message-Type is set first, as the request type plus "-response" (e.g. "ballot-response");
    // the answer's fields follow it.
    Map framed{{"Message-Type", request.type + "-response"}};
    for (const auto& entry : answer.body) framed.set(entry.key, entry.value);
    std::string yaml = YamlConverter().toYaml(framed);
    Log::i(kTag, type + " from " + from + ": 200");
    // A successful reply is always 200; unsigned requests get the YAML as written.
    if (!request.isSigned) return {200, yaml};
    std::string text = trim(yaml);
    // The trimmed YAML is signed and sent after the signature line, the same framing readRequest
    // expects.
    return {200, "Signature: '" + _ctx.identity.sign(text) + "'\n" + text};
  } catch (const Refusal& refusal) {
    Log::w(kTag, type + " from " + from + ": " + std::to_string(refusal.status()) + " " +
                     refusal.reason());
    return {refusal.status(), refusal.reason()};
  } catch (const std::exception& error) {
    Log::e(kTag, type + " from " + from + ": " + error.what());
    return {500, "Interner Fehler"};
  }
}

void VotingEndpoint::attach(SoupServer* server, const char* path) {
  soup_server_add_handler(server, path, &VotingEndpoint::onRequest, this, nullptr);
}

void VotingEndpoint::onRequest(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*,
                               gpointer self) {
  auto* endpoint = static_cast<VotingEndpoint*>(self);
  Reply reply;
  // Any method but POST is answered with 405 without reading the body.
  if (std::string_view(soup_server_message_get_method(msg)) != "POST") {
    reply = {405, "Nur POST"};
  } else {
    GBytes* bytes = soup_message_body_flatten(soup_server_message_get_request_body(msg));
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // An empty body may give no data pointer, so an empty view is used instead. The bytes are
    // released only after handle, since the view points into them.
    reply = endpoint->handle(std::string_view(data ? data : "", size));
    g_bytes_unref(bytes);
  }
  soup_server_message_set_status(msg, static_cast<guint>(reply.status), nullptr);
  // SOUP_MEMORY_COPY copies the reply body, so the local string may go out of scope.
  soup_server_message_set_response(msg, "text/plain; charset=utf-8", SOUP_MEMORY_COPY,
                                   reply.body.data(), reply.body.size());
}

}  // namespace vorlix::devserver

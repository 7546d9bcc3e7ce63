#pragma once
// One request to the voting-server endpoint as the handlers see it, the
// answer they give, and helpers that read header fields strictly.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "database.h"
#include "server_identity.h"
#include "utils/crypt/my_ec_crypt.h"
#include "utils/value.h"

namespace vorlix::devserver {

// What the handlers share: the state, the server's keys and its details.
struct ServerContext {
  Database& db;
  const ServerIdentity& identity;
  std::string serverName;
  std::string community;
  std::string keyManagerUrl;
};

struct Request {
  std::string type;
  Map fields;  // the message without its signature line
  bool isSigned = false;
  std::optional<std::string> from;  // "From" in text form, when given
  std::string publicKey;            // "Public-Key" of a signed request, trimmed
  PublicKey senderX;                // its two keys (signed requests)
  PublicKey senderEd;
  // The registered participant whose id and keys signed the request.
  std::optional<ParticipantRow> sender;
};

struct Answer {
  int status = 200;
  Map body;
  std::string reason;  // the short text of a refusal
};

// Raised by handlers to refuse a request; the endpoint answers it with the
// status and the reason as plain text. Nothing a handler wrote is kept.
class Refusal : public std::exception {
 public:
  Refusal(int status, std::string reason) : _status(status), _reason(std::move(reason)) {}
  [[nodiscard]] int status() const { return _status; }
  [[nodiscard]] const std::string& reason() const { return _reason; }
  [[nodiscard]] const char* what() const noexcept override { return _reason.c_str(); }

 private:
  int _status;
  std::string _reason;
};

// An identifier field: a non-empty text (trimmed); refuses with 400
// otherwise. Identifiers are texts on the wire even when they look like
// numbers (the client's writer quotes them), so an integer is refused.
std::string requireId(const Request& request, std::string_view key);
std::optional<std::string> optionalId(const Request& request, std::string_view key);
// A boolean field, which must be a YAML boolean; missing counts as false.
bool flag(const Request& request, std::string_view key);
// An identifier in a map or list item: a non-empty text (trimmed), else none.
std::optional<std::string> idText(const Value& value);

std::string trim(std::string_view text);

// The participant who signed; only set for routes that require one.
const ParticipantRow& sender(const Request& request);

}  // namespace vorlix::devserver

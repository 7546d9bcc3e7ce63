/*
 * Small readers of request fields that trim text and refuse bad input with Refusal: 400 for a bad
 * field, 403 when the request has no known sender.
 */
#include "request.h"

namespace vorlix::devserver {

// Trims only spaces, tabs, CR and LF; all-blank text gives an empty string.
std::string trim(std::string_view text) {
  const char* space = " \t\r\n";
  auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> idText(const Value& value) {
  if (!value.isString()) return std::nullopt;
  std::string text = trim(value.asString());
  if (text.empty()) return std::nullopt;
  return text;
}

std::string requireId(const Request& request, std::string_view key) {
  const Value& value = request.fields.get(key);
  auto id = idText(value);
  // An absent field is reported as missing, and a non-text or blank one as invalid.
  if (!id) throw Refusal(400, std::string(key) + (value.isNull() ? " fehlt" : " ungültig"));
  return *id;
}

std::optional<std::string> optionalId(const Request& request, std::string_view key) {
  const Value& value = request.fields.get(key);
  if (value.isNull()) return std::nullopt;
  auto id = idText(value);
  if (!id) throw Refusal(400, std::string(key) + " ungültig");
  return id;
}

bool flag(const Request& request, std::string_view key) {
  const Value& value = request.fields.get(key);
  // Absent means false; any non-boolean value is refused.
  if (value.isNull()) return false;
  if (!value.isBool()) throw Refusal(400, std::string(key) + " muss true oder false sein");
  return value.asBool();
}

const ParticipantRow& sender(const Request& request) {
  if (!request.sender) throw Refusal(403, "Unbekannter Teilnehmer");
  return *request.sender;
}

}  // namespace vorlix::devserver

#include "request.h"

namespace vorlix::devserver {

std::string trim(std::string_view text) {
  const char* space = " \t\r\n";
  auto first = text.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(space);
  return std::string(text.substr(first, last - first + 1));
}

std::optional<std::string> idText(const Value& value) {
  if (value.isString()) {
    std::string text = trim(value.asString());
    if (!text.empty()) return text;
  } else if (value.isInt()) {
    return std::to_string(value.asInt());
  }
  return std::nullopt;
}

std::string requireId(const Request& request, std::string_view key) {
  auto id = idText(request.fields.get(key));
  if (!id) throw Refusal(400, std::string(key) + " fehlt");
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
  return (value.isBool() && value.asBool()) || (value.isInt() && value.asInt() == 1);
}

const ParticipantRow& sender(const Request& request) {
  if (!request.sender) throw Refusal(403, "Unbekannter Teilnehmer");
  return *request.sender;
}

}  // namespace vorlix::devserver

#include "exchange/server_response.h"

namespace vorlix {

std::string boundedBodyText(std::string_view body, size_t maxBytes) {
  if (body.size() <= maxBytes) return std::string(body);
  size_t cut = maxBytes;
  // Step back over continuation bytes to the start of the cut character.
  while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80) --cut;
  return std::string(body.substr(0, cut)) + "…";
}

std::optional<std::string> ServerResponse::errorMessage() const {
  if (!_errorMessage) return std::nullopt;
  return "[ERROR]: " + *_errorMessage;
}

void ServerResponse::setErrorMessage(std::optional<std::string> text) {
  _errorMessage = std::move(text);
  if (_errorMessage && !statusCode) statusCode = 800;
}

const Map& ServerResponse::map() const {
  static const Map empty;
  return bodyMap ? *bodyMap : empty;
}

}  // namespace vorlix

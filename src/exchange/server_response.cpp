/*
 * Error text handling and a body-map fallback for ServerResponse.
 */
#include "exchange/server_response.h"

namespace vorlix {

std::optional<std::string> ServerResponse::errorMessage() const {
  if (!_errorMessage) return std::nullopt;
  return "[ERROR]: " + *_errorMessage;
}

void ServerResponse::setErrorMessage(std::optional<std::string> text) {
  _errorMessage = std::move(text);
  // A status already set, such as 404, is kept; only an unset one becomes 800.
  if (_errorMessage && !statusCode) statusCode = 800;
}

const Map& ServerResponse::map() const {
  static const Map empty;
  return bodyMap ? *bodyMap : empty;
}

}  // namespace vorlix

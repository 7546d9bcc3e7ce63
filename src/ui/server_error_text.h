#pragma once
// What the error panel shows for a response, without widgets: the panel
// (ServerErrorMessage) calls this on every redraw of its page.

#include <optional>
#include <string>

#include "exchange/server_response.h"
#include "utils/log.h"

namespace vorlix {

struct ServerErrorText {
  std::string message;        // "[ERROR]: " + the stored text
  std::string clipboardText;  // what the copy button puts on the clipboard
};

// Takes the error out of the response, so that it is shown once: the next
// call gives nothing until a new error is stored.
inline std::optional<ServerErrorText> takeServerError(ServerResponse& response) {
  std::optional<std::string> message = response.errorMessage();
  if (!message) return std::nullopt;
  response.setErrorMessage(std::nullopt);
  Log::d("ServerErrorMessage", "show errorMessage");
  ServerErrorText text;
  if (response.request) text.clipboardText = "Request:\n" + *response.request + "\n\n=>\n";
  text.clipboardText += " " + *message;
  text.message = std::move(*message);
  return text;
}

}  // namespace vorlix

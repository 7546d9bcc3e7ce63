#pragma once
// What the error panel shows for a response, without widgets: the page of
// the screen the person looks at takes it on every redraw.

#include <optional>
#include <string>

#include "exchange/server_response.h"
#include "ui/screen_controller.h"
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

// The error for the page of `viewer`, taken only while that screen is on
// top. Two screens may draw the same response (the event browser and the
// code screen above it); the one underneath never takes the message, so it
// reaches the screen the person looks at, or waits until its own screen is
// on top again.
inline std::optional<ServerErrorText> takeServerErrorFor(const ScreenController& viewer,
                                                         ServerResponse& response) {
  if (!viewer.isOnTop()) return std::nullopt;
  return takeServerError(response);
}

}  // namespace vorlix

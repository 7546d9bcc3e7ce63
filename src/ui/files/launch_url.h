#pragma once
// Opening a link in the system's browser or mail program.

#include <optional>
#include <string>

namespace vorlix {

class Window;

// Whether the URL may be handed to the system: only absolute http and https
// addresses with a host, and mailto addresses. Links come from servers, so a
// file, a local program or any other scheme is never opened.
bool isLaunchableUrl(const std::string& url);

// Opens the URL with the system's default handler. Nothing when it was
// opened; otherwise the text "Could not launch " + url, for the calling
// screen to show or log.
[[nodiscard]] std::optional<std::string> launchURL(Window& window, const std::string& url);

}  // namespace vorlix

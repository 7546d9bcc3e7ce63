#include "ui/files/launch_url.h"

#include <glib.h>

#include <memory>

#include "ui/window.h"
#include "utils/log.h"

namespace vorlix {

bool isLaunchableUrl(const std::string& url) {
  // Control characters and spaces have no place in a link that is opened
  // as is; GUri would accept some of them.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  std::unique_ptr<GUri, decltype(&g_uri_unref)> uri(
      g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr), &g_uri_unref);
  if (!uri) return false;
  std::string scheme = g_uri_get_scheme(uri.get());
  for (auto& c : scheme) c = static_cast<char>(g_ascii_tolower(c));
  if (scheme == "http" || scheme == "https") {
    const char* host = g_uri_get_host(uri.get());
    return host && *host;
  }
  if (scheme == "mailto") return *g_uri_get_path(uri.get()) != '\0';
  return false;
}

std::optional<std::string> launchURL(Window& window, const std::string& url) {
  if (isLaunchableUrl(url) && window.openUrl(url)) return std::nullopt;
  Log::w("launchURL", "Could not launch " + url);
  return "Could not launch " + url;
}

}  // namespace vorlix

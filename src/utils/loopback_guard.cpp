/*
 * Decides whether a host may be contacted while the loopback-only flag is on. The flag is read
 * from VORLIX_LOOPBACK_ONLY on first use and tests may overwrite it; every refusal is logged at
 * error level, passed to the installed hook and answered with false.
 */
#include "utils/loopback_guard.h"

#include <arpa/inet.h>
#include <glib.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "utils/log.h"

namespace vorlix::loopback {
namespace {

constexpr std::string_view kTag = "LoopbackGuard";

bool& enforcedFlag() {
  static bool flag = [] {
    const char* value = std::getenv("VORLIX_LOOPBACK_ONLY");
    // Only the exact value "1" turns the guard on.
    return value && std::string_view(value) == "1";
  }();
  return flag;
}

RefusalHook& hook() {
  static RefusalHook value = nullptr;
  return value;
}

bool refuse(std::string_view host, std::string_view what) {
  std::string message = std::string(kRefusalText) + ": " + std::string(what) + " to '" +
                        std::string(host) + "' (VORLIX_LOOPBACK_ONLY=1)";
  Log::e(kTag, message);
  // The hook runs after the log line is written; returning false lets callers answer with refuse
  // directly.
  if (hook()) hook()(message);
  return false;
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // A trailing dot is dropped and "localhost" compares case-insensitively, so "LOCALHOST." passes.
  if (host.ends_with('.')) host.remove_suffix(1);
  if (host.size() == 9 && g_ascii_strncasecmp(host.data(), "localhost", 9) == 0) return true;
  const std::string text(host);
  in_addr v4{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    if (std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0) return true;
    // ::ffff:127.x.x.x is the IPv4 loopback network written as IPv6.
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    // An IPv4-mapped address passes when the mapped IPv4 starts with 127, as in ::ffff:127.0.0.1.
    return std::memcmp(v6.s6_addr, kMapped, sizeof kMapped) == 0 && v6.s6_addr[12] == 127;
  }
  return false;
}

bool enforced() { return enforcedFlag(); }
void setEnforcedForTesting(bool enforced) { enforcedFlag() = enforced; }
RefusalHook setRefusalHook(RefusalHook value) { return std::exchange(hook(), value); }

bool allowsHost(std::string_view host, std::string_view what) {
  if (!enforced() || isLoopbackHost(host)) return true;
  return refuse(host, what);
}

bool allowsUrl(std::string_view url, std::string_view what) {
  if (!enforced()) return true;
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  // The host is copied before g_uri_unref because the URI owns that string; a text that does not
  // parse, or has no host, is refused.
  const std::string found = host ? host : "";
  if (uri) g_uri_unref(uri);
  if (found.empty()) return refuse("<no host>", what);
  return allowsHost(found, what);
}

}  // namespace vorlix::loopback

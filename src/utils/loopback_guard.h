#pragma once
// Keeps test runs on this machine. When VORLIX_LOOPBACK_ONLY=1 is set (every
// test helper sets it), the program contacts no host outside 127.0.0.0/8, ::1
// and localhost: the exchange, the messaging channel, its name lookup and the
// login window ask here first and refuse anything else, with an error line in
// the log that the test helpers look for. Without the variable everything is
// allowed.

#include <string>
#include <string_view>

namespace vorlix::loopback {

// The start of the error line written for every refusal.
inline constexpr std::string_view kRefusalText = "refused outside this machine";

// Whether the host names this machine: 127.0.0.0/8, ::1 (also in brackets or
// as ::ffff:127.x.x.x) or localhost.
[[nodiscard]] bool isLoopbackHost(std::string_view host);

// Whether only loopback hosts may be contacted (VORLIX_LOOPBACK_ONLY=1).
[[nodiscard]] bool enforced();
void setEnforcedForTesting(bool enforced);

// Whether `what` may contact the host. A refusal is logged at error level and
// passed to the refusal hook.
[[nodiscard]] bool allowsHost(std::string_view host, std::string_view what);
// The same for the host of an address; an address without a host is refused
// while the guard is on.
[[nodiscard]] bool allowsUrl(std::string_view url, std::string_view what);

// Called with the log text of every refusal; tests make it a test failure.
// Answers the hook it replaces.
using RefusalHook = void (*)(const std::string& message);
RefusalHook setRefusalHook(RefusalHook hook);

}  // namespace vorlix::loopback

#pragma once
// The line a screen keeps where a list stays empty because loading it
// failed: what could not be loaded and why. The error panel shows the
// exchange's message once and for a while; this line stays until the list
// is loaded again, beside a way to try again.

#include <optional>
#include <string>
#include <string_view>

#include "exchange/server_response.h"

namespace vorlix {

// "<what>: <reason>" for a failed response, nothing for a good one.
inline std::optional<std::string> listFailure(std::string_view what,
                                              const ServerResponse& response) {
  std::optional<std::string> error = response.errorMessage();
  if (!error && response.isOk()) return std::nullopt;
  std::string reason;
  if (error) {
    constexpr std::string_view kPrefix = "[ERROR]: ";
    reason = error->starts_with(kPrefix) ? error->substr(kPrefix.size()) : *error;
  } else {
    reason = "Status " + (response.statusCode ? std::to_string(*response.statusCode) : "?");
    if (response.statusText && !response.statusText->empty()) reason += " " + *response.statusText;
  }
  return std::string(what) + ": " + reason;
}

}  // namespace vorlix

#pragma once

#include <string>
#include <string_view>

namespace vorlix {

// A text from outside (an answer's body, a server-given name) as part of an
// error text, a log line or a label: at most maxBytes bytes, cut on a UTF-8
// character boundary and ended with "…" when cut, so that a huge text floods
// neither the screen nor the log.
inline constexpr size_t kErrorBodyMaxBytes = 300;
[[nodiscard]] std::string boundedBodyText(std::string_view body,
                                          size_t maxBytes = kErrorBodyMaxBytes);

}  // namespace vorlix

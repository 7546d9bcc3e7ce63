#pragma once
// The code list of a generation answer as the server writes it: "codes:"
// and then one plain text per line, "- CODE", every line indented alike.
// Reading that shape by hand takes a fraction of the YAML parser's time for
// ten thousand codes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix {

// The codes of a text of exactly that shape, in their order; nothing for any
// other text (quotes, comments, flow lists, other keys, characters beyond
// letters, digits, "-", "_" and ".", texts that YAML reads as a number,
// boolean or null), which the caller then reads with the YAML parser. For
// every text it accepts, the parser reads the same list.
[[nodiscard]] std::optional<std::vector<std::string>> readPlainCodeList(std::string_view text);

}  // namespace vorlix

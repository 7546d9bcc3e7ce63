#pragma once
// Markdown from servers (event and voting descriptions) turned into HTML.

#include <string>
#include <string_view>

namespace vorlix {

// CommonMark to HTML. Raw HTML blocks and inline tags pass through unchanged:
// the view that renders the result runs without JavaScript and loads nothing
// from the network, so markup from a server cannot act there. "\r\n" line
// ends count as "\n"; the result always ends with "\n".
std::string markdownToHtml(std::string_view text);

}  // namespace vorlix

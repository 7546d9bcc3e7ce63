/*
 * Renders Markdown to HTML with cmark after turning CRLF into LF. CMARK_OPT_UNSAFE lets raw HTML
 * and all link targets through.
 */
#include "utils/markdown.h"

#include <cmark.h>

#include <cstdlib>
#include <memory>

namespace vorlix {

std::string markdownToHtml(std::string_view text) {
  std::string source;
  source.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a "\r" directly before "\n" is dropped; a lone "\r" stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    source.push_back(text[i]);
  }
  std::unique_ptr<char, decltype(&std::free)> html(
      cmark_markdown_to_html(source.data(), source.size(), CMARK_OPT_UNSAFE), &std::free);
  std::string result = html ? html.get() : "";
  // The result always ends in a newline; empty input gives "\n".
  if (result.empty() || result.back() != '\n') result.push_back('\n');
  return result;
}

}  // namespace vorlix

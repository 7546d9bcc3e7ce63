#pragma once
// Running text with links: the description of an option with its web
// address, where addresses and e-mail addresses are shown as links.

#include <string>
#include <vector>

#include "objects/voting_option.h"
#include "utils/text_span.h"

namespace vorlix {

// The text cut into plain runs and links: words beginning with "http://",
// "https://" or "mailto:", and words of the form name@host.tld. Punctuation
// that ends a sentence stays out of the link. Joined again the spans give
// the text unchanged.
std::vector<TextSpan> linkSpans(const std::string& text);

// The option's short description (trimmed) and, when it has a link,
// "\nMehr Infos: " with the address; "" when it has neither.
std::string optionDescriptionText(const VotingOption& option);

}  // namespace vorlix

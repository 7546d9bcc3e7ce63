/*
 * Splits text into TextSpan runs, where web and e-mail addresses become link spans and all other
 * text merges into plain spans. linkSpans walks through the text taking whitespace runs and words
 * in turn. It strips surrounding brackets and punctuation from each word with addressBounds, tests
 * the rest with linkOf, and puts the stripped pieces back as plain text. optionDescriptionText
 * builds the description that result cards later pass to linkSpans.
 */
#include "ui/voting_result/link_text.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

#include "utils/s_utils.h"

namespace vorlix {
namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
  if (text.size() <= prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

// name@host.tld with no second "@" and letters after the last dot.
bool isMailAddress(const std::string& word) {
  const size_t at = word.find('@');
  // Rejects a leading '@', no '@' at all, or a second '@'.
  if (at == 0 || at == std::string::npos || word.find('@', at + 1) != std::string::npos) {
    return false;
  }
  const size_t dot = word.rfind('.');
  if (dot == std::string::npos || dot < at + 2 || dot + 2 >= word.size()) return false;
  return std::all_of(word.begin() + static_cast<long>(dot) + 1, word.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// Where the address inside a word begins and ends: opening brackets and
// quotes before it, sentence punctuation and closing brackets after it are
// no part of it.
std::pair<size_t, size_t> addressBounds(const std::string& word) {
  size_t begin = 0;
  size_t end = word.size();
  while (begin < end && std::string_view("([{<'\"").find(word[begin]) != std::string_view::npos) {
    ++begin;
  }
  while (end > begin &&
         std::string_view(".,;:!?)]}>'\"").find(word[end - 1]) != std::string_view::npos) {
    --end;
  }
  return {begin, end};
}

// The address a candidate links to, if it is one.
std::optional<std::string> linkOf(const std::string& candidate) {
  if (startsWithNoCase(candidate, "http://") || startsWithNoCase(candidate, "https://") ||
      startsWithNoCase(candidate, "mailto:")) {
    return candidate;
  }
  // A bare address links to "mailto:" plus the address, while the span text stays as written.
  if (isMailAddress(candidate)) return "mailto:" + candidate;
  return std::nullopt;
}

void appendText(std::vector<TextSpan>& spans, const std::string& text) {
  if (text.empty()) return;
  // Consecutive plain pieces merge into one span, so whitespace and plain words do not form
  // separate spans.
  if (!spans.empty() && !spans.back().url) {
    spans.back().text += text;
  } else {
    spans.push_back({text, std::nullopt});
  }
}

}  // namespace

std::vector<TextSpan> linkSpans(const std::string& text) {
  std::vector<TextSpan> spans;
  size_t position = 0;
  while (position < text.size()) {
    if (isSpace(text[position])) {
      const size_t end =
          std::find_if_not(text.begin() + static_cast<long>(position), text.end(), isSpace) -
          text.begin();
      appendText(spans, text.substr(position, end - position));
      position = end;
      continue;
    }
    const size_t end =
        std::find_if(text.begin() + static_cast<long>(position), text.end(), isSpace) -
        text.begin();
    const std::string word = text.substr(position, end - position);
    const auto [begin, stop] = addressBounds(word);
    const std::string candidate = word.substr(begin, stop - begin);
    if (auto url = linkOf(candidate)) {
      // Brackets and punctuation go into plain spans around the link; appendText drops empty
      // pieces.
      appendText(spans, word.substr(0, begin));
      spans.push_back({candidate, std::move(url)});
      appendText(spans, word.substr(stop));
    } else {
      appendText(spans, word);
    }
    position = end;
  }
  return spans;
}

std::string optionDescriptionText(const VotingOption& option) {
  std::string text = SUtils::trim(option.clientData.shortDescription);
  const std::string url = SUtils::trim(option.clientData.linkUrl);
  // The address is added as plain text, so linkSpans can turn it into a link when it has a
  // recognised form.
  if (!url.empty()) text += "\nMehr Infos: " + url;
  return text;
}

}  // namespace vorlix

#include "ui/admin/lot_code_list.h"

#include <algorithm>

#include "utils/yaml_converter.h"
#include "utils/yaml_scalar.h"

namespace vorlix {
namespace {

constexpr std::string_view kHead = "codes:\n";

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A code that YAML reads as the same text when it stands plain after "- ":
// it starts with a letter or digit (no indicator, no "..." or "---"), holds
// no space, quote, "#" or ":", and is no number, boolean or null.
bool isPlainCode(std::string_view item) {
  return !item.empty() && isAsciiAlnum(item.front()) &&
         std::all_of(item.begin(), item.end(),
                     [](char c) { return isAsciiAlnum(c) || c == '-' || c == '_' || c == '.'; }) &&
         yaml::isPlainText(item);
}

}  // namespace

std::optional<std::vector<std::string>> readPlainCodeList(std::string_view text) {
  // Beyond the parser's limits the parser decides.
  if (!text.starts_with(kHead) || text.size() > YamlConverter::kMaxInputBytes) return std::nullopt;
  text.remove_prefix(kHead.size());
  const size_t indent = text.find_first_not_of(' ');
  if (indent == std::string_view::npos) return std::nullopt;
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (lines > YamlConverter::kMaxNodes / 2) return std::nullopt;

  std::vector<std::string> codes;
  codes.reserve(lines);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.size() < indent + 3 || line.find_first_not_of(' ') != indent || line[indent] != '-' ||
        line[indent + 1] != ' ') {
      return std::nullopt;
    }
    const std::string_view item = line.substr(indent + 2);
    if (!isPlainCode(item)) return std::nullopt;
    codes.emplace_back(item);
  }
  return codes;
}

}  // namespace vorlix

/*
 * Interprets voting-type texts. A fixed table maps the known types to display titles, prefix tests
 * sort out multiple-choice and consensus types, and the choice count is read from the number after
 * the multiple-choice prefix.
 */
#include "objects/voting_type.h"

#include <charconv>

namespace vorlix {

const std::vector<std::pair<std::string, std::string>>& VotingType::types() {
  static const std::vector<std::pair<std::string, std::string>> known = {
      {"yes-no-rating", "Ja-Nein Abstimmung"},
      {"consensus-3", "Konsensierung (3 Punkte)"},
      {"consensus-5", "Konsensierung (5 Punkte)"},
      {"consensus-10", "Konsensierung (10 Punkte)"},
      {"single-choice", "Single Choice"},
      {"multiple-choice-2", "Multiple Choice (2)"},
      {"multiple-choice-3", "Multiple Choice (3)"},
      {"multiple-choice-4", "Multiple Choice (4)"},
      {"multiple-choice-all", "Multiple Choice (alle)"},
  };
  return known;
}

std::string VotingType::title(const std::optional<std::string>& type) {
  if (!type) return "null";
  for (const auto& [name, title] : types()) {
    if (name == *type) return title;
  }
  return "n/a";
}

bool VotingType::isMultipleChoice(std::string_view type) {
  // Also matches "multiple-choice" with no dash after it, so it is true for texts that
  // getMultipleChoiceCountFromType answers with -1, such as "multiple-choice-x".
  return type.starts_with("multiple-choice");
}

int VotingType::getMultipleChoiceCountFromType(std::string_view type) {
  constexpr std::string_view kPrefix = "multiple-choice-";
  if (!type.starts_with(kPrefix)) return -1;
  const std::string_view rest = type.substr(kPrefix.size());
  if (rest == "all") return 9999;
  int count = 0;
  const char* begin = rest.data();
  const char* end = begin + rest.size();
  // from_chars does not accept a leading '+', so it is skipped here: "multiple-choice-+3" gives 3.
  if (begin != end && *begin == '+') ++begin;
  auto [stop, ec] = std::from_chars(begin, end, count);
  // The whole rest must be a number. "multiple-choice-3a" stops at 'a', and an empty rest or one
  // past int range fails; each gives -1.
  if (begin == end || ec != std::errc() || stop != end) return -1;
  return count;
}

bool VotingType::isConsensus(std::string_view type) { return type.starts_with("consensus"); }

}  // namespace vorlix

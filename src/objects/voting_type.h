#pragma once
// Operations on the voting-type text of a voting ("single-choice",
// "multiple-choice-3", "consensus-5", ...).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlix {

class VotingType {
 public:
  // The known types with their display titles, in the order they are offered.
  static const std::vector<std::pair<std::string, std::string>>& types();

  // The display title; "null" for no type and "n/a" for an unknown one.
  static std::string title(const std::optional<std::string>& type);
  static bool isMultipleChoice(std::string_view type);
  // For "multiple-choice-N": N, 9999 for "all"; -1 for anything else.
  static int getMultipleChoiceCountFromType(std::string_view type);
  static bool isConsensus(std::string_view type);
};

}  // namespace vorlix
